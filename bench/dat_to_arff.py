#!/usr/bin/env python3
"""Writes a block description file (.dat) as ARFF, so a peer learner sees exactly the values
the decision tree sees: eleven numeric attributes in the feature order and the type.

Usage: dat_to_arff.py IN.dat OUT.arff
"""
import sys

NAMES = ["Height", "Length", "Area", "Eccen", "PBlack", "Mean_Tr", "Black_Pix", "WB_Trans", "F1", "F2", "F3"]


def main():
    source, target = sys.argv[1], sys.argv[2]
    rows = []
    with open(source) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            fields = line.rstrip(".").split(",")
            rows.append(fields)
    with open(target, "w") as out:
        out.write("@relation blocks\n\n")
        for name in NAMES:
            out.write("@attribute %s numeric\n" % name)
        out.write("@attribute type {1,2,3,4,5,6}\n\n@data\n")
        for fields in rows:
            values = fields[:-1] + ["?"] * (len(NAMES) - len(fields) + 1)
            out.write(",".join(values + [fields[-1]]) + "\n")


if __name__ == "__main__":
    main()

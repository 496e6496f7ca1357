#!/usr/bin/env python3
"""Turns an ARFF file of numeric attributes into the block description format for the
decision-tree benchmark: one line "%d,%d,%d,%f,%f,%f,%d,%d,%f,%f,%f,%d." per instance.

The eleven attributes named by --columns fill the eleven fields in order; fields written
with %d take the value times --int-scale, rounded. Classes become their position in the
ARFF class list, from 1. Values must not be negative (the format has no minus sign), so
--shift adds a constant to a named attribute first. Alongside it writes the names file and
an ARFF of exactly the values written, so a peer learner sees the same data.

Usage: arff_to_dat.py IN.arff OUT_BASE --columns a,b,... [--shift name=value ...] [--int-scale 100]
Writes OUT_BASE.dat, OUT_BASE.arff and, with --names, the names file.
"""
import argparse
import sys

INT_FIELDS = {0, 1, 2, 6, 7}


def read_arff(path):
    attributes, classes, rows = [], [], []
    in_data = False
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('%'):
                continue
            if in_data:
                rows.append([v.strip() for v in line.split(',')])
            elif line.lower().startswith('@attribute'):
                _, name, kind = line.split(None, 2)
                attributes.append(name)
                if kind.startswith('{'):
                    classes = [c.strip() for c in kind.strip('{}').split(',')]
            elif line.lower().startswith('@data'):
                in_data = True
    return attributes, classes, rows


def main():
    p = argparse.ArgumentParser()
    p.add_argument('arff')
    p.add_argument('out_base')
    p.add_argument('--columns', required=True)
    p.add_argument('--shift', action='append', default=[])
    p.add_argument('--int-scale', type=float, default=100.0)
    p.add_argument('--names')
    a = p.parse_args()

    attributes, classes, rows = read_arff(a.arff)
    columns = a.columns.split(',')
    if len(columns) != 11:
        sys.exit('exactly 11 columns are needed')
    shifts = {k: float(v) for k, v in (s.split('=') for s in a.shift)}
    index = [attributes.index(c) for c in columns]

    lines, arff_rows = [], []
    for row in rows:
        fields, values = [], []
        for slot, col in enumerate(index):
            v = float(row[col]) + shifts.get(columns[slot], 0.0)
            if slot in INT_FIELDS:
                n = int(round(v * (1 if columns[slot].startswith('region-centroid') else a.int_scale)))
                if n < 0:
                    sys.exit(f'negative value in {columns[slot]}')
                fields.append('%d' % n)
                values.append(str(n))
            else:
                if v < 0:
                    sys.exit(f'negative value in {columns[slot]}')
                text = '%f' % v
                fields.append(text)
                values.append(text)
        label = classes.index(row[-1]) + 1
        lines.append(','.join(fields) + ',%d.\n' % label)
        arff_rows.append(','.join(values) + ',%d\n' % label)

    with open(a.out_base + '.dat', 'w', newline='') as f:
        f.writelines(lines)
    with open(a.out_base + '.arff', 'w') as f:
        f.write('@relation blocks\n')
        for c in columns:
            f.write('@attribute %s numeric\n' % c)
        f.write('@attribute class {%s}\n@data\n' % ','.join(str(i + 1) for i in range(len(classes))))
        f.writelines(arff_rows)
    if a.names:
        with open(a.names, 'w') as f:
            f.write(','.join(str(i + 1) for i in range(len(classes))) + '.\n')
            for c in columns:
                f.write('%s: continuous.\n' % c)


if __name__ == '__main__':
    main()

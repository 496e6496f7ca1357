#!/usr/bin/env python3
"""The learner benchmark's side of the peers: reads description files (the objects of a
training or held-out file) and

  arff TRAIN.dat TEST.dat CONCEPT TRAIN.arff TEST.arff
        writes the examples of a concept propositionalised, one row per example with the
        attributes the description gives the example's own areas (facts of one argument)
  score TEST.dat CONCEPT RULES.rul RECOG
        runs the recogniser with the rules on each held-out object and compares its answers
        with the file's targets

A concept is a target predicate and value: class=report, caption=true. An example is a target
fact of that predicate; it is positive when its value is the concept's.
"""
import os
import re
import subprocess
import sys
import tempfile

OBJECT = re.compile(r"object\('([^']*)',\[(.*?)\],\s*\[(.*?)\]\)\.", re.S)
LITERAL = re.compile(r"(\w+)\(([^)]*)\)=\.([^,\]\s]*)")


def objects(path):
    text = open(path, encoding="utf-8").read()
    for name, targets, facts in OBJECT.findall(text):
        yield name, LITERAL.findall(targets), LITERAL.findall(facts)


def examples(path, predicate):
    """(object name, argument text, value, attributes of the argument's areas) per example."""
    for name, targets, facts in objects(path):
        unary = {}
        for pred, args, value in facts:
            if "," not in args:
                unary.setdefault(args, {})[pred] = value
        for pred, args, value in targets:
            if pred != predicate:
                continue
            attributes = {}
            for i, arg in enumerate(args.split(",")):
                prefix = "" if "," not in args else "a%d_" % (i + 1)
                for key, v in unary.get(arg, {}).items():
                    attributes[prefix + key] = v
            yield name, args, value, attributes


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def write_arffs(pairs, predicate, target):
    """Writes each (description file, ARFF file) with one header for all, so Weka can train on
    the first and test on the others."""
    data = [(list(examples(path, predicate)), out) for path, out in pairs]
    everything = [a for rows, _ in data for _, _, _, a in rows]
    names = sorted({key for a in everything for key in a})
    numeric = {n: all(number(a[n]) is not None for a in everything if n in a) for n in names}
    header = "@relation %s\n\n" % predicate
    for n in names:
        if numeric[n]:
            header += "@attribute %s numeric\n" % n
        else:
            values = sorted({a[n] for a in everything if n in a})
            header += "@attribute %s {%s}\n" % (n, ",".join(values))
    header += "@attribute concept {yes,no}\n\n@data\n"
    for rows, out in data:
        with open(out, "w") as f:
            f.write(header)
            for _, _, value, attributes in rows:
                cells = [attributes.get(n, "?") for n in names]
                f.write(",".join(cells + ["yes" if value == target else "no"]) + "\n")


def score(path, predicate, target, rules, recog):
    """Right and all examples of the concept in the file, the recogniser's answer taken as the
    prediction (no answer: not the concept). The recogniser runs once per object, so every
    answer is known to belong to its object."""
    text = open(path, encoding="utf-8").read()
    header = text[: text.find("object(")]
    right = total = 0
    with tempfile.TemporaryDirectory() as folder:
        for match, (name, targets, _) in zip(OBJECT.finditer(text), objects(path)):
            test = os.path.join(folder, "one.dat")
            with open(test, "w", encoding="utf-8") as f:
                f.write(header + match.group(0) + "\n")
            with open(os.path.join(folder, "RecogInput.dat"), "w") as f:
                f.write("'%s'.\n'%s'.\n" % (rules, test))
            subprocess.run([recog], cwd=folder, check=True, stdout=subprocess.DEVNULL)
            given = {}
            for line in open(os.path.join(folder, "RecogOutput.dat"), encoding="utf-8"):
                m = LITERAL.match(line.strip())
                if m:
                    given[(m.group(1), m.group(2))] = m.group(3)
            for pred, args, value in targets:
                if pred != predicate:
                    continue
                total += 1
                right += (value == target) == (given.get((pred, args)) == target)
    return right, total


def main():
    if sys.argv[1] == "arff":
        predicate, target = sys.argv[4].split("=")
        write_arffs([(sys.argv[2], sys.argv[5]), (sys.argv[3], sys.argv[6])], predicate, target)
    elif sys.argv[1] == "score":
        predicate, target = sys.argv[3].split("=")
        right, total = score(sys.argv[2], predicate, target, sys.argv[4], sys.argv[5])
        print("%d of %d right (%.1f%%)" % (right, total, 100.0 * right / max(total, 1)))


if __name__ == "__main__":
    main()

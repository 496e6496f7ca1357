#!/usr/bin/env python3
"""The learner benchmark's side of the peers: reads description files (the objects of a
training or held-out file) and

  arff TRAIN.dat TEST.dat CONCEPT TRAIN.arff TEST.arff
        writes the examples of a concept propositionalised, one row per example with the
        attributes the description gives the example's own areas (facts of one argument)
  score TEST.dat CONCEPT RULES.rul RECOG
        runs the recogniser with the rules on each held-out object and compares its answers
        with the file's targets
  labels-arff TRAIN.dat TEST.dat TRAIN.arff TEST.arff
        one row per area with label targets, its label (the target =.true) as the class, or
        "undefined" for an area of no role (every label false): for one model over all labels
  label-pairs TEST.dat RULES.rul RECOG
        per area a line "TRUTH ANSWER LABELS HELD": the recogniser's first label of each such
        area ("undefined" when it gives none), the labels given and the labels whose rules held
  weka-pairs WEKA_OUTPUT TEST.arff
        the same lines from the predictions of a Weka run on a test set (-p 0); a peer gives
        one label
  label-class-arffs TRAIN.dat TEST.dat DIR
        per label of the training areas (not "undefined") DIR/LABEL-train.arff and
        DIR/LABEL-test.arff, the same rows as labels-arff with the class yes or no: one model
        per label, as the learner's rules are; prints the labels
  driver-pairs TEST.arff PREDICTIONS
        the lines of weka-pairs from the predictions PeerPredictions.java writes
  driver-class-pairs TEST.arff DIR LEARNER LABEL...
        the same from the models per label (DIR/LABEL-LEARNER.txt of PeerPredictions on
        DIR/LABEL-test.arff): an area gets the labels whose models answer yes, the likeliest
        first, "undefined" where none does
  pairs-score FILE...
        over the lines of the files together: accuracy, macro-F1, the areas given two labels
        or more (and those rules of two labels or more held for, of which the recogniser gave
        the first only), and the areas of no role given a label
  no-role PAIRS-naxo PAIRS-JRip PAIRS-J48
        of the same areas: the areas of no role both peers leave undefined and how many of
        them naxo labels, and what each learner answers for the areas of no role
  weka-score WEKA_OUTPUT TEST.arff UNIT
        accuracy and macro-F1 from the predictions of a Weka run (-p 0)
  classes-arff TRAIN.dat TEST.dat TRAIN.arff TEST.arff [nosize]
        one row per page with page features (the page's own facts and those the learner
        derives of it, its layout among them, its block count and share of pictures, the
        least, mean and greatest of each numeric block attribute), the class as the class;
        nosize leaves out the page's size (image_lenght, image_width)
  classes-score TEST.dat RULES.rul RECOG
        the recogniser's class of each page (reject when none) against its own
Macro-F1 is the mean F1 over the labels the held-out areas have.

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


def unary_facts(facts):
    """The values of an object's one-argument facts, by argument, with the facts the learner
    and the recogniser derive from a page's blocks (page_relative)."""
    unary = {}
    for pred, args, value in facts:
        if "," not in args:
            unary.setdefault(args, {})[pred] = value
    blocks = [args.split(",")[1] for pred, args, value in facts
              if pred == "part_of" and args.startswith("1,") and value == "true"]
    for block, derived in page_relative(blocks, unary).items():
        unary.setdefault(block, {}).update(derived)
    return unary


def page_relative(blocks, unary):
    """Where each block lies within the extent of the page's blocks: its centre and size in
    thousandths of the extent, its centre within the extent of the page's print (rules and
    specks left out), its rank from the top and from the bottom (1 the top-most,
    by top edge; 1 the bottom-most, by bottom edge), the same among print, its narrower
    side in thousandths of the median of the blocks' narrower sides, and its kind (its type,
    text and mixed both text_like)."""
    boxes = {}
    for block in blocks:
        values = unary.get(block, {})
        try:
            w, h = float(values["width"]), float(values["height"])
            x, y = float(values["x_pos_centre"]), float(values["y_pos_centre"])
        except (KeyError, ValueError):
            continue
        boxes[block] = (x - w / 2, y - h / 2, x + w / 2, y + h / 2)
    if not boxes:
        return {}
    left = min(b[0] for b in boxes.values())
    top = min(b[1] for b in boxes.values())
    span_x = max(b[2] for b in boxes.values()) - left
    span_y = max(b[3] for b in boxes.values()) - top

    def share(offset, span, empty):
        return empty if span <= 0 else int(min(max(1000.0 * offset / span, 0.0), 1000.0) + 0.5)

    sides = sorted(min(b[2] - b[0], b[3] - b[1]) for b in boxes.values())
    least = sides[len(sides) // 2] / 2.0
    prints = [o for o in boxes.values() if min(o[2] - o[0], o[3] - o[1]) >= least]
    inked = prints or list(boxes.values())
    print_left = min(o[0] for o in inked)
    print_top = min(o[1] for o in inked)
    print_x = max(o[2] for o in inked) - print_left
    print_y = max(o[3] for o in inked) - print_top

    derived = {}
    for block, (l, t, r, b) in boxes.items():
        derived[block] = {
            "x_rel_centre": str(share((l + r) / 2 - left, span_x, 500)),
            "y_rel_centre": str(share((t + b) / 2 - top, span_y, 500)),
            "rel_width": str(share(r - l, span_x, 1000)),
            "rel_height": str(share(b - t, span_y, 1000)),
            "print_x_rel_centre": str(share((l + r) / 2 - print_left, print_x, 500)),
            "print_y_rel_centre": str(share((t + b) / 2 - print_top, print_y, 500)),
            "top_rank": str(1 + sum(o[1] < t for o in boxes.values())),
            "bottom_rank": str(1 + sum(o[3] > b for o in boxes.values())),
            "print_top_rank": str(1 + sum(o[1] < t for o in prints)),
            "print_bottom_rank": str(1 + sum(o[3] > b for o in prints)),
            "thickness": str(1000 if least <= 0 else int(500.0 * min(r - l, b - t) / least + 0.5)),
        }
        kind = unary.get(block, {}).get("type_of")
        if kind is not None:
            derived[block]["kind_of"] = "text_like" if kind in ("text", "mixed") else kind
    derived["1"] = page_layout(boxes, unary, inked, share)
    return derived


def page_layout(boxes, unary, inked, share):
    """The page's arrangement as the learner derives it (its count of blocks aside): the
    extent's height in thousandths of its width, the most blocks and the most blocks of text
    among the print side by side, the print above and below its largest block of text (the
    body), and, where the page gives its size, its height in thousandths of its width and the
    print's width and height in thousandths of the page's."""
    def most_side_by_side(of):
        return max([sum(o[1] <= (b[1] + b[3]) / 2 <= o[3] for o in of) for b in of] or [0])

    def area(o):
        return (o[2] - o[0]) * (o[3] - o[1])

    everything = list(boxes.values())
    width = max(o[2] for o in everything) - min(o[0] for o in everything)
    height = max(o[3] for o in everything) - min(o[1] for o in everything)
    print_left, print_top = min(o[0] for o in inked), min(o[1] for o in inked)
    print_x = max(o[2] for o in inked) - print_left
    print_y = max(o[3] for o in inked) - print_top
    every_text = [boxes[b] for b in boxes if unary.get(b, {}).get("type_of") in ("text", "mixed")]
    text = [o for o in every_text if o in inked]
    page = {
        "extent_aspect": str(1000 if width <= 0 else int(1000.0 * height / width + 0.5)),
        "side_by_side": str(most_side_by_side(everything)),
        "columns": str(most_side_by_side(text)),
    }
    if every_text:
        body = max(text or every_text, key=area)
        page["above_body"] = str(share(body[1] - print_top, print_y, 500))
        page["below_body"] = str(share(print_top + print_y - body[3], print_y, 500))
    try:
        length, width = float(unary["1"]["image_lenght"]), float(unary["1"]["image_width"])
    except (KeyError, ValueError):
        return page
    if width > 0:
        page["page_aspect"] = str(int(1000.0 * length / width + 0.5))
        page["print_width"] = str(share(print_x, width / PIXELS_PER_UNIT, 500))
        if length > 0:
            page["print_height"] = str(share(print_y, length / PIXELS_PER_UNIT, 500))
    return page


# Image pixels per layout unit each way: the page's size is in image pixels, its blocks in
# layout units.
PIXELS_PER_UNIT = 4


def examples(path, predicate):
    """(object name, argument text, value, attributes of the argument's areas) per example."""
    for name, targets, facts in objects(path):
        unary = unary_facts(facts)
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
    names, lines = attribute_lines([rows for rows, _ in data])
    header = "@relation %s\n\n" % predicate + lines
    header += "@attribute concept {yes,no}\n\n@data\n"
    for rows, out in data:
        with open(out, "w") as f:
            f.write(header)
            for _, _, value, attributes in rows:
                cells = [attributes.get(n, "?") for n in names]
                f.write(",".join(cells + ["yes" if value == target else "no"]) + "\n")


def recognised_one_by_one(path, rules, recog):
    """(test file of one object, targets of the object, the recogniser's answer literals, the
    literals it left out as exclusive of an answer) for each object of the file. The recogniser runs once per object, so every answer is known to
    belong to its object."""
    text = open(path, encoding="utf-8").read()
    header = text[: text.find("object(")]
    with tempfile.TemporaryDirectory() as folder:
        for match, (name, targets, _) in zip(OBJECT.finditer(text), objects(path)):
            test = os.path.join(folder, "one.dat")
            with open(test, "w", encoding="utf-8") as f:
                f.write(header + match.group(0) + "\n")
            with open(os.path.join(folder, "RecogInput.dat"), "w") as f:
                f.write("'%s'.\n'%s'.\n" % (rules, test))
            subprocess.run([recog], cwd=folder, check=True, stdout=subprocess.DEVNULL)
            answers = []
            for line in open(os.path.join(folder, "RecogOutput.dat"), encoding="utf-8"):
                m = LITERAL.match(line.strip())
                if m:
                    answers.append((m.group(1), m.group(2), m.group(3)))
            left_out = []
            for line in open(os.path.join(folder, "one.out"), encoding="utf-8"):
                if line.strip().startswith("left out: "):
                    m = LITERAL.match(line.strip()[len("left out: "):])
                    if m:
                        left_out.append((m.group(1), m.group(2), m.group(3)))
            yield test, targets, answers, left_out


def score(path, predicate, target, rules, recog):
    """Right and all examples of the concept in the file, the recogniser's answer taken as the
    prediction (no answer: not the concept)."""
    right = total = 0
    for _, targets, answers, _ in recognised_one_by_one(path, rules, recog):
        given = {(pred, args): value for pred, args, value in answers}
        for pred, args, value in targets:
            if pred != predicate:
                continue
            total += 1
            right += (value == target) == (given.get((pred, args)) == target)
    return right, total


def labelled_areas(path):
    """(object name, area, label, attributes of the area) for every area with label targets:
    its label is the target =.true, or "undefined" when every label of it is false."""
    for name, targets, facts in objects(path):
        unary = unary_facts(facts)
        labels = {}
        for pred, args, value in targets:
            if "," not in args and value in ("true", "false") and pred != "class":
                labels.setdefault(args, "undefined")
                if value == "true" and labels[args] == "undefined":
                    labels[args] = pred
        for area, label in labels.items():
            yield name, area, label, unary.get(area, {})


def attribute_lines(rows):
    """The attributes of the areas of the lists of rows: their names, and the ARFF lines that
    declare them."""
    everything = [a for areas in rows for _, _, _, a in areas]
    names = sorted({key for a in everything for key in a})
    lines = ""
    for n in names:
        if all(number(a[n]) is not None for a in everything if n in a):
            lines += "@attribute %s numeric\n" % n
        else:
            lines += "@attribute %s {%s}\n" % (n, ",".join(sorted({a[n] for a in everything if n in a})))
    return names, lines


def write_label_arffs(pairs):
    data = [(list(labelled_areas(path)), out) for path, out in pairs]
    names, lines = attribute_lines([rows for rows, _ in data])
    labels = sorted({label for rows, _ in data for _, _, label, _ in rows})
    header = "@relation labels\n\n" + lines
    header += "@attribute label {%s}\n\n@data\n" % ",".join(labels)
    for rows, out in data:
        with open(out, "w") as f:
            f.write(header)
            for _, _, label, attributes in rows:
                f.write(",".join([attributes.get(n, "?") for n in names] + [label]) + "\n")


def write_label_class_arffs(train, test, folder):
    """One pair of ARFF files per label of the training areas, the class yes or no."""
    data = [list(labelled_areas(path)) for path in (train, test)]
    names, lines = attribute_lines(data)
    labels = sorted({label for _, _, label, _ in data[0]} - {"undefined"})
    for label in labels:
        header = "@relation %s\n\n%s@attribute is {no,yes}\n\n@data\n" % (label, lines)
        for rows, kind in zip(data, ("train", "test")):
            with open(os.path.join(folder, "%s-%s.arff" % (label, kind)), "w") as f:
                f.write(header)
                for _, _, truth, attributes in rows:
                    f.write(",".join([attributes.get(n, "?") for n in names] +
                                     ["yes" if truth == label else "no"]) + "\n")
    print(" ".join(labels))


def arff_truths(path):
    """The class value of every instance of an ARFF file, in order."""
    return [line.strip().rsplit(",", 1)[1] for line in open(path)
            if line.strip() and not line.startswith("@") and not line.startswith("%")]


def driver_triples(test_arff, predictions):
    """(truth, prediction, 1, 1) per area from a PeerPredictions file of one model over all
    labels."""
    for truth, line in zip(arff_truths(test_arff), open(predictions)):
        yield truth, line.split()[0], 1, 1


def driver_class_triples(test_arff, folder, learner, labels):
    """(truth, first label, labels given, labels given) per area from the models per label
    (PeerPredictions files FOLDER/LABEL-LEARNER.txt): an area gets the labels whose model
    answers yes, the likeliest first, and "undefined" where none does."""
    chances = {label: [float(line.split()[2]) for line in open(os.path.join(folder, "%s-%s.txt" % (label, learner)))]
               for label in labels}
    for i, truth in enumerate(arff_truths(test_arff)):
        given = sorted((-chances[label][i], label) for label in labels if chances[label][i] > 0.5)
        yield truth, given[0][1] if given else "undefined", len(given), len(given)


def label_f1s(pairs):
    """F1 per label of the truth, by label."""
    f1s = {}
    for label in sorted({t for t, _ in pairs}):
        tp = sum(t == label and p == label for t, p in pairs)
        fp = sum(t != label and p == label for t, p in pairs)
        fn = sum(t == label and p != label for t, p in pairs)
        f1s[label] = 2.0 * tp / (2 * tp + fp + fn) if tp else 0.0
    return f1s


def figures(pairs):
    """Accuracy and macro-F1 of (truth, prediction) pairs over the labels of the truth."""
    right = sum(t == p for t, p in pairs)
    f1s = list(label_f1s(pairs).values())
    return right / max(len(pairs), 1), sum(f1s) / max(len(f1s), 1), len(pairs)


def label_triples(path, rules, recog):
    """(truth, the recogniser's first label or "undefined", the number of labels it gave, the
    number of labels whose rules held) per area."""
    for test, _, answers, left_out in recognised_one_by_one(path, rules, recog):
        given, held = {}, {}
        for pred, args, value in answers + left_out:
            if value == "true":
                held[args] = held.get(args, 0) + 1
        for pred, args, value in answers:
            if value == "true":
                given.setdefault(args, []).append(pred)
        for area_object, area, label, _ in labelled_areas(test):
            yield label, given.get(area, ["undefined"])[0], len(given.get(area, [])), held.get(area, 0)


def triple_score(triples):
    """The figures, the areas given two labels or more, those rules of two labels or more held
    for, and the areas of no role given one."""
    pairs = [(t, p) for t, p, _, _ in triples]
    two = sum(n >= 2 for _, _, n, _ in triples)
    held = sum(h >= 2 for _, _, _, h in triples)
    return figures(pairs) + (two, held, sum(t == "undefined" and p != t for t, p in pairs))


def print_triple_score(triples):
    accuracy, macro, areas, two, held, labelled = triple_score(triples)
    f1s = label_f1s([(t, p) for t, p, _, _ in triples])
    print("accuracy %.3f macro-F1 %.3f (%d areas), two labels %d (rules of two held %d), no-role labelled %d; F1 %s"
          % (accuracy, macro, areas, two, held, labelled,
             " ".join("%s %.2f" % (label, f1) for label, f1 in f1s.items())))


PAGE_SIZE = ("page_image_lenght", "page_image_width")


def page_rows(path, sized=True):
    """(class, page features) per object of a classification file."""
    for name, targets, facts in objects(path):
        truth = next((v for p, a, v in targets if p == "class"), None)
        unary = unary_facts(facts)
        blocks = [a.split(",")[1] for p, a, v in facts if p == "part_of" and a.startswith("1,") and v == "true"]
        features = {"page_" + k: v for k, v in unary.get("1", {}).items()
                    if number(v) is not None and (sized or "page_" + k not in PAGE_SIZE)}
        features["blocks"] = str(len(blocks))
        kinds = [unary.get(b, {}).get("type_of") for b in blocks]
        features["picture_share"] = "%.3f" % (kinds.count("image") / max(len(blocks), 1))
        for key in sorted({k for b in blocks for k in unary.get(b, {})}):
            values = [number(unary[b][key]) for b in blocks if key in unary.get(b, {})]
            values = [v for v in values if v is not None]
            if values:
                features["min_" + key] = "%g" % min(values)
                features["mean_" + key] = "%.3f" % (sum(values) / len(values))
                features["max_" + key] = "%g" % max(values)
        yield truth, features


def write_class_arffs(pairs, sized=True):
    data = [(list(page_rows(path, sized)), out) for path, out in pairs]
    names = sorted({k for rows, _ in data for _, f in rows for k in f})
    classes = sorted({c for rows, _ in data for c, _ in rows})
    header = "@relation classes\n\n" + "".join("@attribute %s numeric\n" % n for n in names)
    header += "@attribute class {%s}\n\n@data\n" % ",".join(classes)
    for rows, out in data:
        with open(out, "w") as f:
            f.write(header)
            for truth, features in rows:
                f.write(",".join([features.get(n, "?") for n in names] + [truth]) + "\n")


def class_score(path, rules, recog):
    pairs = []
    for _, targets, answers, _ in recognised_one_by_one(path, rules, recog):
        truth = next((v for p, a, v in targets if p == "class"), None)
        given = next((v for p, a, v in answers if p == "class"), "reject")
        pairs.append((truth, given))
    return figures(pairs)


def weka_pairs(path, arff):
    """(truth, prediction) per test instance, in the order of the test file, from a Weka run
    with -p 0; the class values are those of the ARFF file's last attribute."""
    classes = [line for line in open(arff) if line.lower().startswith("@attribute")][-1]
    values = classes[classes.index("{") + 1:classes.rindex("}")].split(",")
    pairs = []
    for line in open(path):
        cells = line.split()
        if len(cells) >= 3 and cells[0].isdigit() and ":" in cells[1] and ":" in cells[2]:
            pairs.append(tuple(values[int(cell.split(":")[0]) - 1] for cell in cells[1:3]))
    return pairs


def triples_of(path):
    triples = []
    for line in open(path):
        t, p, n, h = line.split()
        triples.append((t, p, int(n), int(h)))
    return triples


def print_no_role(paths):
    """For the pairs files of naxo, JRip and J48 of the same areas: the areas of no role both
    peers leave undefined and how many of them naxo labels, and per learner the answers its
    areas of no role get."""
    answers = [[p for _, p, _, _ in triples_of(path)] for path in paths]
    truths = [t for t, _, _, _ in triples_of(paths[0])]
    both = [i for i, t in enumerate(truths)
            if t == "undefined" and all(a[i] == "undefined" for a in answers[1:])]
    print("no role, both peers undefined: %d, naxo labels %d" % (
        len(both), sum(answers[0][i] != "undefined" for i in both)))
    for name, given in zip(("naxo", "JRip", "J48"), answers):
        counts = {}
        for t, p in zip(truths, given):
            if t == "undefined":
                counts[p] = counts.get(p, 0) + 1
        print("  no-role areas as %-5s %s" % (name, " ".join(
            "%s %d" % (label, counts[label]) for label in sorted(counts, key=lambda l: (-counts[l], l)))))


def main():
    if sys.argv[1] == "arff":
        predicate, target = sys.argv[4].split("=")
        write_arffs([(sys.argv[2], sys.argv[5]), (sys.argv[3], sys.argv[6])], predicate, target)
    elif sys.argv[1] == "score":
        predicate, target = sys.argv[3].split("=")
        right, total = score(sys.argv[2], predicate, target, sys.argv[4], sys.argv[5])
        print("%d of %d right (%.1f%%)" % (right, total, 100.0 * right / max(total, 1)))
    elif sys.argv[1] == "labels-arff":
        write_label_arffs([(sys.argv[2], sys.argv[4]), (sys.argv[3], sys.argv[5])])
    elif sys.argv[1] == "classes-arff":
        write_class_arffs([(sys.argv[2], sys.argv[4]), (sys.argv[3], sys.argv[5])], "nosize" not in sys.argv[6:])
    elif sys.argv[1] == "classes-score":
        accuracy, macro, pages = class_score(*sys.argv[2:5])
        print("accuracy %.3f macro-F1 %.3f (%d pages)" % (accuracy, macro, pages))
    elif sys.argv[1] == "weka-score":
        accuracy, macro, count = figures(weka_pairs(sys.argv[2], sys.argv[3]))
        print("accuracy %.3f macro-F1 %.3f (%d %s)" % (accuracy, macro, count, sys.argv[4]))
    elif sys.argv[1] == "label-pairs":
        for quadruple in label_triples(*sys.argv[2:5]):
            print("%s %s %d %d" % quadruple)
    elif sys.argv[1] == "weka-pairs":
        for t, p in weka_pairs(sys.argv[2], sys.argv[3]):
            print("%s %s 1 1" % (t, p))
    elif sys.argv[1] == "label-class-arffs":
        write_label_class_arffs(*sys.argv[2:5])
    elif sys.argv[1] == "driver-pairs":
        for quadruple in driver_triples(sys.argv[2], sys.argv[3]):
            print("%s %s %d %d" % quadruple)
    elif sys.argv[1] == "driver-class-pairs":
        for quadruple in driver_class_triples(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]):
            print("%s %s %d %d" % quadruple)
    elif sys.argv[1] == "pairs-score":
        print_triple_score([triple for path in sys.argv[2:] for triple in triples_of(path)])
    elif sys.argv[1] == "no-role":
        print_no_role(sys.argv[2:5])

if __name__ == "__main__":
    main()

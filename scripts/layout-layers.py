#!/usr/bin/env python3
"""The include graph of layout/: every arrow that runs up the stages and every circle.

    layout-layers.py [SOURCE_ROOT]      report, exit 1 when an arrow runs up or a circle closes
    layout-layers.py --self-test        the checks themselves, on small trees made for them

A header and its source are one module (layout/model/Layout.h and .cpp). A module may include
modules of its own folder and of the folders before it in LAYERS; an include of a later folder
runs up. A file in a folder LAYERS does not name is reported too, so a new folder takes its
place in the order before anything includes it.
"""
import os
import re
import sys
import tempfile

# Lowest first: the model, the stages in pipeline order, the stored files with the table of
# marks that gives every stage its rules, the corrections (which analyse a layout again by its
# mark's rules), the dialogs.
LAYERS = ["model", "image", "skew", "segmentation", "global", "local", "stored", "correction",
          "dialogs"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"(layout/[^"]+)\.(?:h|cpp)"', re.MULTILINE)


def read_graph(root):
    """Modules (paths under the root without extension) and the modules each includes."""
    graph = {}
    base = os.path.join(root, "layout")
    for folder, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            module = os.path.relpath(os.path.splitext(path)[0], root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as source:
                included = set(INCLUDE.findall(source.read()))
            graph.setdefault(module, set()).update(included - {module})
    return graph


def layer(module):
    """The index of the module's folder in LAYERS, or None for a folder it does not name."""
    parts = module.split("/")
    return LAYERS.index(parts[1]) if len(parts) == 3 and parts[1] in LAYERS else None


def circles(graph):
    """The strongly connected parts of more than one module, each sorted (Tarjan's walk)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in graph:
                    continue
                if succ not in index:
                    index[succ] = low[succ] = len(index)
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(graph[succ]))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    found.append(sorted(part))
    return sorted(found)


def faults(graph):
    """The lines to report: folders out of the order, arrows up, circles."""
    lines = []
    for module in sorted(graph):
        if layer(module) is None:
            lines.append(f"outside the order: {module}")
    for module in sorted(graph):
        for target in sorted(graph[module]):
            if target not in graph:
                lines.append(f"missing: {module} -> {target}")
            elif None not in (layer(module), layer(target)) and layer(target) > layer(module):
                lines.append(f"arrow up: {module} -> {target}")
    for part in circles(graph):
        lines.append(f"circle of {len(part)}: " + " ".join(part))
    return lines


def self_test():
    """One tree with an arrow up and two circles, one with neither: the report names exactly them."""
    files = {
        "layout/model/Layout.h": "",
        "layout/model/Layout.cpp": '#include "layout/model/Layout.h"\n#include "layout/stored/Rules.h"\n',
        "layout/skew/Histogram.cpp": '#include "layout/skew/TextSkew.h"\n',
        "layout/skew/TextSkew.cpp": '#include "layout/skew/Histogram.h"\n',
        "layout/skew/Histogram.h": "",
        "layout/skew/TextSkew.h": "",
        "layout/stored/Rules.h": '#  include "layout/model/Layout.h"\n#include "layout/skew/Histogram.h"\n',
    }
    expected = [
        "arrow up: layout/model/Layout -> layout/stored/Rules",
        "circle of 2: layout/model/Layout layout/stored/Rules",
        "circle of 2: layout/skew/Histogram layout/skew/TextSkew",
    ]
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        got = faults(read_graph(root))
        if got != expected:
            print("self-test: expected", expected, "got", got)
            return 1
        # Cut both circles: the lower module no longer includes the higher one.
        for path in ("layout/model/Layout.cpp", "layout/skew/TextSkew.cpp"):
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write("")
        got = faults(read_graph(root))
        if got:
            print("self-test: expected nothing, got", got)
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    graph = read_graph(root)
    if not graph:
        print(f"no layout/ under {root}")
        return 1
    lines = faults(graph)
    for line in lines:
        print(line)
    print(f"{len(graph)} modules, {sum(line.startswith('arrow up') for line in lines)} arrows up, "
          f"{sum(line.startswith('circle') for line in lines)} circles")
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
# Runs two or more builds of veltra_stage_bench in turn, round after round, on the same pages,
# and prints for each stage the sum over the pages of its median time (min/median/max over
# the rounds) and, page by page, the chain's time over Leptonica's pixGetRegionsBinary from
# the same run. Taking the builds in turn spreads the load of a busy machine over all of them.
#
#   bench/compare_stage_builds.py ROUNDS NAME=BENCH [NAME=BENCH ...] -- [stage bench arguments]
#
# e.g. compare_stage_builds.py 3 before=old/veltra_stage_bench after=new/veltra_stage_bench
#      -- --repeat 5 --cpu data
import re
import statistics
import subprocess
import sys
from collections import defaultdict

PAGE_LINE = re.compile(r"^(\S+\.(?:tif|tiff|png|bmp|jpg|gif|pcx))\s+(.*)$", re.IGNORECASE)
STAGE_TIME = re.compile(r"([\d.]+) \[\s*\d+\]")


def run(bench, arguments):
    """Stage names, and {(page, stage): median ms} of one run."""
    output = subprocess.run([bench] + arguments, capture_output=True, text=True).stdout
    stages, times = [], {}
    for line in output.splitlines():
        if line.startswith("page "):
            stages = re.split(r"\s{2,}", line[len("page "):].strip())
            continue
        match = PAGE_LINE.match(line)
        if not match or not stages:
            continue
        values = [float(v) for v in STAGE_TIME.findall(match.group(2))]
        if len(values) == len(stages):
            times.update({(match.group(1), s): v for s, v in zip(stages, values)})
    return stages, times


def spread(values):
    return "%.2f/%.2f/%.2f" % (min(values), statistics.median(values), max(values))


def main():
    if "--" not in sys.argv or len(sys.argv) < 4:
        sys.exit(__doc__ or "usage: compare_stage_builds.py ROUNDS NAME=BENCH ... -- [arguments]")
    split = sys.argv.index("--")
    rounds = int(sys.argv[1])
    builds = [entry.split("=", 1) for entry in sys.argv[2:split]]
    arguments = sys.argv[split + 1:]

    stages = []
    times = {name: defaultdict(list) for name, _ in builds}
    for _ in range(rounds):
        for name, bench in builds:
            names, run_times = run(bench, arguments)
            stages += [s for s in names if s not in stages]
            for key, value in run_times.items():
                times[name][key].append(value)

    pages = sorted({page for name, _ in builds for page, _ in times[name]})
    print("stage sums over %d pages, ms: min/median/max over %d rounds" % (len(pages), rounds))
    for stage in stages:
        cells = []
        for name, _ in builds:
            series = [times[name][(page, stage)] for page in pages]
            if any(len(s) < rounds for s in series):
                cells.append("%s -" % name)
                continue
            cells.append("%s %s" % (name, spread([sum(s[r] for s in series) for r in range(rounds)])))
        print("%-14s %s" % (stage, "   ".join(cells)))

    print("chain / pixGetRegionsBinary: ratio of the medians over the rounds (min..max of the rounds)")
    for name, _ in builds:
        rows = []
        for page in pages:
            chain, peer = times[name][(page, "chain")], times[name][(page, "lept regions")]
            if not chain or not peer:
                continue
            each = [c / max(p, 1e-9) for c, p in zip(chain, peer)]
            rows.append((page, statistics.median(chain) / max(statistics.median(peer), 1e-9), min(each), max(each)))
        if not rows:
            continue
        ratios = [r[1] for r in rows]
        print("%s: pages min %.2f median %.2f max %.2f" % (name, min(ratios), statistics.median(ratios), max(ratios)))
        for page, ratio, low, high in rows:
            print("   %-42s %.2f (%.2f..%.2f)" % (page, ratio, low, high))


if __name__ == "__main__":
    main()

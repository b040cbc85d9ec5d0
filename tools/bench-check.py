#!/usr/bin/env python3
"""Prints the benchmark figures against their goals from lumo_bench's JSON output.

    tools/bench-check.py RESULTS.json            prints the table
    tools/bench-check.py --check RESULTS.json    also fails when a figure passes its goal by more
                                                 than the margin

The figures are ratios measured side by side in one run, so a slower or busier machine moves
both sides alike. With repetitions the median of each figure is taken; the margin absorbs the
noise that remains.
"""

import argparse
import json
import sys

MARGIN = 0.25  # a figure may pass its goal by up to a quarter before the check fails

# (what, benchmark name, counter, goal, unit): the goal is an upper bound.
GOALS = [
    ("Load / raw parse, 1k spread", "Demo/spread/1000/manual_time", "ratio", 2.0, "x"),
    ("Load / raw parse, 10k spread", "Demo/spread/10000/manual_time", "ratio", 2.0, "x"),
    ("Load / raw parse, 100k spread", "Demo/spread/100000/manual_time", "ratio", 2.0, "x"),
    ("Load / raw parse, 100k in one graph", "Demo/single_graph/100000/manual_time", "ratio",
     2.0, "x"),
    ("Load / raw parse, 150k chain, downstream first",
     "Chain/downstream_first/150000/manual_time", "ratio", 2.0, "x"),
    ("Load / raw parse, 150k chain, upstream first", "Chain/upstream_first/150000/manual_time",
     "ratio", 2.0, "x"),
    ("Load / raw parse, 100k-point spline", "Spline/100000/manual_time", "ratio", 2.0, "x"),
    ("Frame per re-run node, 10k", "Frame/10000/manual_time", "us_per_rerun_node", 0.2, "us"),
    ("Frame per re-run node, 100k", "Frame/100000/manual_time", "us_per_rerun_node", 0.2, "us"),
    ("Notify 10,000 / 10 dependants, per dependant", "Notify/manual_time", "ratio", 1.5, "x"),
    ("Heap per node, 100k spread", "Memory/spread/100000/iterations:1", "bytes_per_node", 600.0,
     "B"),
    ("Peak heap / DOM parse, 100k spread", "Memory/spread/100000/iterations:1", "ratio", 1.3,
     "x"),
    ("Shader generation / compile + link", "Shader/manual_time", "ratio", 0.05, "x"),
]


def figure(value):
    return f"{value:.0f}" if value >= 100 else f"{value:.3g}"


def load(path):
    with open(path, encoding="utf-8") as file:
        results = json.load(file)
    return {entry["name"]: entry for entry in results.get("benchmarks", [])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="benchmark JSON (--benchmark_out_format=json)")
    parser.add_argument("--check", action="store_true", help="fail past goal x (1 + margin)")
    args = parser.parse_args()
    try:
        runs = load(args.results)
    except (OSError, ValueError) as error:
        print(f"bench-check: cannot read {args.results}: {error}", file=sys.stderr)
        return 2

    failed = []
    print(f"{'What':<50} {'Now':>10} {'Goal':>10}  State")
    for what, name, counter, goal, unit in GOALS:
        run = runs.get(name + "_median", runs.get(name))
        if run is None or counter not in run or run.get("error_occurred"):
            print(f"{what:<50} {'-':>10} {figure(goal) + unit:>10}  not measured")
            failed.append(what)
            continue
        now = float(run[counter])
        if now <= goal:
            state = "met"
        elif now <= goal * (1 + MARGIN):
            state = "within margin"
        else:
            state = "MISSED"
            failed.append(what)
        print(f"{what:<50} {figure(now) + unit:>10} {figure(goal) + unit:>10}  {state}")

    if args.check and failed:
        print(f"bench-check: {len(failed)} figure(s) past goal + {MARGIN:.0%}: "
              + "; ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

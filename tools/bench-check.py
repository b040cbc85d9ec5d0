#!/usr/bin/env python3
"""Prints the benchmark figures against their budgets from lumo_bench's JSON output.

    tools/bench-check.py RESULTS.json            prints the table
    tools/bench-check.py --check RESULTS.json    also fails when a figure is over its budget

A budget is an upper bound with room for a slower or busier machine: the load and notify figures
are ratios measured side by side in one run, so load on the machine moves both sides alike; the
frame and heap figures are absolute. With repetitions the median of each figure is taken.
"""

import argparse
import json
import sys

# (what, benchmark name, counter, budget, unit)
BUDGETS = [
    ("Load / raw parse, 1k nodes", "Demo/spread/1000/manual_time", "ratio", 3.0, "x"),
    ("Load / raw parse, 10k nodes", "Demo/spread/10000/manual_time", "ratio", 3.0, "x"),
    ("Load / raw parse, 100k nodes", "Demo/spread/100000/manual_time", "ratio", 3.0, "x"),
    ("Load / raw parse, 1k nodes in one graph", "Demo/single_graph/1000/manual_time", "ratio",
     3.0, "x"),
    ("Load / raw parse, 10k nodes in one graph", "Demo/single_graph/10000/manual_time", "ratio",
     3.0, "x"),
    ("Load / raw parse, 100k nodes in one graph", "Demo/single_graph/100000/manual_time",
     "ratio", 3.0, "x"),
    ("Load / raw parse, 150k chain, downstream first",
     "Chain/downstream_first/150000/manual_time", "ratio", 3.0, "x"),
    ("Load / raw parse, 150k chain, upstream first", "Chain/upstream_first/150000/manual_time",
     "ratio", 3.0, "x"),
    ("Load / raw parse, 100k-point spline", "Spline/100000/manual_time", "ratio", 3.0, "x"),
    ("Frame per re-run node, 1k nodes", "Frame/1000/manual_time", "us_per_rerun_node", 0.3,
     "us"),
    ("Frame per re-run node, 10k nodes", "Frame/10000/manual_time", "us_per_rerun_node", 0.3,
     "us"),
    ("Heap per node, 100k nodes", "Memory/spread/100000/iterations:1", "bytes_per_node", 800.0,
     "B"),
    ("Notify 10,000 / 10 dependants, per dependant", "Notify/manual_time", "ratio", 2.0, "x"),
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
    parser.add_argument("--check", action="store_true", help="fail when over a budget")
    args = parser.parse_args()
    try:
        runs = load(args.results)
    except (OSError, ValueError) as error:
        print(f"bench-check: cannot read {args.results}: {error}", file=sys.stderr)
        return 2

    failed = []
    print(f"{'What':<50} {'Now':>10} {'Budget':>10}  State")
    for what, name, counter, budget, unit in BUDGETS:
        run = runs.get(name + "_median", runs.get(name))
        if run is None or counter not in run or run.get("error_occurred"):
            print(f"{what:<50} {'-':>10} {figure(budget) + unit:>10}  not measured")
            failed.append(what)
            continue
        now = float(run[counter])
        state = "within" if now <= budget else "OVER"
        if now > budget:
            failed.append(what)
        print(f"{what:<50} {figure(now) + unit:>10} {figure(budget) + unit:>10}  {state}")

    if args.check and failed:
        print(f"bench-check: {len(failed)} figure(s) over budget or not measured: "
              + "; ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

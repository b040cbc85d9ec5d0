#!/usr/bin/env python3
"""Figures of the program cache, measured side by side on one demo (the sample demo by default).

    tools/program-figures.py [--player build/lumo-player] [--runs 7] [--cpus 0,1] [DEMO]

1. Programs: how many passes asked for a program ("Building shader program..." lines of a
   --check), how many distinct pairs of texts they asked for, how many programs were linked and
   how many were handed out shared (the --check summary).
2. Time: wall seconds of a whole --check with Mesa's shader cache off
   (MESA_SHADER_CACHE_DISABLE=true) against the same run with a warm cache of its own (a
   temporary MESA_SHADER_CACHE_DIR, filled by one run first). The two kinds of run take turns and
   each ratio is taken from one pair, so a machine whose speed drifts moves both alike; the
   median of the pairs is printed with the spread. --cpus pins every run to those processors
   (taskset), e.g. 0,1 for a machine of two cores.

Exit status 0 when the figures could be taken; the script judges nothing.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SUMMARY = re.compile(
    r"programs: (\d+) asked for, (\d+) distinct; (\d+) linked, (\d+) shared, (\d+) failed; "
    r"([0-9.]+) s compiling \(([^)]*)\)")
REQUEST_LINE = "[Pass::Operate():54]: Building shader program..."
REPEATED = re.compile(r"\u2026 repeated (\d+) times?$")


def count_line(err, wanted):
    """How often `wanted` was logged: the player writes a line logged again right after itself
    once, followed by "\u2026 repeated N times"."""
    count, previous = 0, None
    for line in err.splitlines():
        repeated = REPEATED.match(line)
        if repeated and previous == wanted:
            count += int(repeated.group(1))
        elif line == wanted:
            count += 1
        if not repeated:
            previous = line
    return count


def run_check(player, demo, env, cpus):
    command = [player, "--check", "--log-level", "info", demo]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    start = time.perf_counter()
    done = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return seconds, done.stdout, done.stderr


def base_environment():
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.pop("DISPLAY", None)  # headless: SDL's offscreen driver
    return env


def program_figures(player, demo, env):
    _, out, err = run_check(player, demo, env, None)
    print(f"passes asking for a program: {count_line(err, REQUEST_LINE)}")
    found = SUMMARY.search(out)
    if not found:
        print("(no program summary: a player from before the program cache)")
        return
    asked, distinct, linked, shared, failed, seconds, how = found.groups()
    print(f"distinct pairs of texts:     {distinct} (of {asked} asked for)")
    print(f"programs linked:             {linked}")
    print(f"handed out shared:           {shared}")
    print(f"failed:                      {failed}")
    print(f"compiling, in the calls:     {seconds} s ({how})")


def timing_figures(player, demo, env, runs, cpus):
    cold_env = dict(env, MESA_SHADER_CACHE_DISABLE="true")
    with tempfile.TemporaryDirectory(prefix="lumo-shader-cache-") as cache:
        warm_env = dict(env, MESA_SHADER_CACHE_DIR=cache)
        warm_env.pop("MESA_SHADER_CACHE_DISABLE", None)
        run_check(player, demo, warm_env, cpus)  # fills the cache
        run_check(player, demo, cold_env, cpus)  # the first run of a process is not counted
        cold, warm = [], []
        for _ in range(runs):
            cold.append(run_check(player, demo, cold_env, cpus)[0])
            warm.append(run_check(player, demo, warm_env, cpus)[0])
    ratios = [c / w for c, w in zip(cold, warm)]
    where = f"processors {cpus}" if cpus else f"the whole machine ({os.cpu_count()} processors)"
    print(f"--check on {where}, {runs} pairs (median, min-max):")
    for name, values in (("cache off", cold), ("cache warm", warm)):
        print(f"  {name:<11} {statistics.median(values):6.3f} s  "
              f"({min(values):.3f}-{max(values):.3f})")
    print(f"  off / warm  {statistics.median(ratios):6.2f} x  "
          f"({min(ratios):.2f}-{max(ratios):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("demo", nargs="?", default="demos/afterglow")
    parser.add_argument("--player", default="build/lumo-player")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cpus", default="", help="pin the timed runs, e.g. 0,1")
    parser.add_argument("--no-timing", action="store_true", help="only count the programs")
    args = parser.parse_args()
    if args.cpus and shutil.which("taskset") is None:
        sys.exit("--cpus needs taskset (util-linux)")

    env = base_environment()
    program_figures(args.player, args.demo, env)
    if not args.no_timing:
        timing_figures(args.player, args.demo, env, max(args.runs, 1), args.cpus)


if __name__ == "__main__":
    main()

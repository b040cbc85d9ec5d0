#!/usr/bin/env python3
"""Times what a document of one large shape costs to load: 50,000 clips on the movie's tracks,
and a chain of 100,000 drawables each the child of the one before. Both must load in well under
a second; a cost that grows with the square of the size shows at once.

    tools/time-large-loads.py [--player PLAYER] [--clips N] [--chain N]

For each document it prints the load (from the loader's "Loading nodes..." line to its "Loading
done." line, as the player logs them) and the whole `--check` run. When the fuzz build's loader
target exists (build-fuzz/tests/fuzz/loader_fuzzer) it also times one run of it on the document.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT = 120


def timed_check(player, folder):
    """(load seconds or None, whole run seconds, exit status) of `player --check folder`."""
    start = time.monotonic()
    process = subprocess.Popen([player, "--check", "--log-level", "info", folder],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               errors="replace")
    began = loaded = None
    for line in process.stderr:
        if "Loading nodes..." in line:
            began = time.monotonic()
        elif "Loading done." in line and began is not None:
            loaded = time.monotonic() - began
    status = process.wait(timeout=TIMEOUT)
    return loaded, time.monotonic() - start, status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--player", default=os.path.join(ROOT, "build", "lumo-player"))
    parser.add_argument("--clips", type=int, default=50000)
    parser.add_argument("--chain", type=int, default=100000)
    args = parser.parse_args()
    fuzzer = os.path.join(ROOT, "build-fuzz", "tests", "fuzz", "loader_fuzzer")
    with tempfile.TemporaryDirectory() as work:
        for shape, count in (("clips", args.clips), ("chain", args.chain)):
            folder = os.path.join(work, shape)
            subprocess.run([os.path.join(ROOT, "tools", "make-large-demo.py"), shape,
                            str(count), folder], check=True)
            # The loading document is skipped: the one load logged is the demo's.
            loaded, whole, status = timed_check(args.player, folder)
            load_text = "%.3f s" % loaded if loaded is not None else "not done"
            print("%-5s %7d: load %s, --check %.2f s (exit %d)" %
                  (shape, count, load_text, whole, status))
            if os.access(fuzzer, os.X_OK):
                start = time.monotonic()
                subprocess.run([fuzzer, os.path.join(folder, "demo.lumo")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=TIMEOUT)
                print("%-5s %7d: fuzz build load, evaluation and frames %.2f s" %
                      (shape, count, time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# A long show without a restart: renders the sample demo (or DEMO) headless for about 10,000
# frames, one pass through its movie captured at a high frame rate, and prints the player's
# resident memory and the mean frame time of every 1,000 frames. Resident memory after frame
# 1,000 should stay within 1 % and the frame time should not drift.
#   tools/soak.sh [PLAYER] [DEMO] [FRAMES] [FROM TO]
# With FROM and TO (beats) the frames cover only that stretch of the movie: a part whose scenes
# are all shown within the first 1,000 frames then shows whether anything grows or slows while
# the same pictures are drawn again and again. (A first pass through a whole demo grows a little
# whenever a scene is first drawn, as the driver compiles the variants of its programs.)
# The frames are written small (320 x 180) into a temporary folder and deleted as they come.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "${1:-$root/build/lumo-player}" "${2:-$root/demos/afterglow}" "${3:-10000}" \
  "${4:-}" "${5:-}" <<'PYTHON'
import os, re, shutil, subprocess, sys, tempfile, time

player, demo, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
stretch = [float(sys.argv[4]), float(sys.argv[5])] if sys.argv[4] and sys.argv[5] else None
# The movie's length in seconds, as the player reports it.
check = subprocess.run([player, "--check", "--log-level", "error", demo], capture_output=True,
                       text=True)
match = re.search(r"movie: ([0-9.]+) beats at ([0-9.]+) BPM", check.stdout)
if not match:
    sys.exit("cannot tell the movie's length:\n" + check.stdout + check.stderr)
beats = stretch[1] - stretch[0] if stretch else float(match.group(1))
seconds = beats * 60.0 / float(match.group(2))
fps = frames / seconds
work = tempfile.mkdtemp()
env = dict(os.environ, SDL_AUDIODRIVER="dummy", MESA_SHADER_CACHE_DISABLE="true")
env.pop("DISPLAY", None)
process = subprocess.Popen(
    [player, "--capture", work, "--fps", "%.6f" % fps, "--size", "320x180", "--log-level",
     "error"] + (["--from", str(stretch[0]), "--to", str(stretch[1])] if stretch else []) +
    [demo], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)


def resident_kb():
    with open("/proc/%d/status" % process.pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


print("%d frames at %.2f fps of %.1f s of the movie" % (frames, fps, seconds))
print("%8s %12s %14s" % ("frame", "resident", "frame time"))
last = time.monotonic()
for line in process.stderr:
    found = re.match(r"frame (\d+)/(\d+)", line)
    if not found:
        sys.stderr.write(line)
        continue
    index = int(found.group(1))
    if index % 1000 == 0:
        now = time.monotonic()
        # Seconds for 1,000 frames are milliseconds per frame.
        print("%8d %9.1f MB %11.2f ms" % (index, resident_kb() / 1024.0, now - last), flush=True)
        last = now
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
status = process.wait()
shutil.rmtree(work, ignore_errors=True)
sys.exit(status)
PYTHON

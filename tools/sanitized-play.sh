#!/usr/bin/env bash
# The whole player under the sanitizer build, leak check included: the sample demo (or DEMO)
# loaded, warmed up and captured for a few hundred frames, then shut down. Any report of
# AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer fails the run.
#   tools/sanitized-play.sh [PLAYER] [DEMO] [FPS]     (build-asan/lumo-player, the sample demo, 5)
# At 5 frames a second the sample demo's minute gives 300 frames.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build-asan/lumo-player}
demo=${2:-$root/demos/afterglow}
fps=${3:-5}
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# llvmpipe draws on the calling thread alone: the leak check then has no driver threads to stop
# at exit, which it sometimes fails to do.
export LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true
unset DISPLAY
set +e
"$player" --capture "$frames" --fps "$fps" --size 320x180 --log-level error "$demo" 2>&1 |
  grep -v '^frame [0-9]*/'
status=${PIPESTATUS[0]}
set -e
echo "sanitized player: $(find "$frames" -name 'frame-*.png' | wc -l) frames, exit $status"
exit "$status"

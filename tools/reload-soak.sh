#!/bin/sh
# Reloads the sample demo many times, as author mode does after each save (a stub edit and a
# document edit in turn), and compares the resident memory after the 100th reload with that
# after the last (at most 5 % more). With --asan it runs the sanitizer build with the leak
# checker on, which also fails on any leak at exit; there the heap in use is compared instead,
# since the sanitizer's quarantine and pages of its own make the resident size grow regardless.
#
#     tools/reload-soak.sh [--asan] [RELOADS]      (default 1000)
set -eu
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = "--asan" ]; then
  build=build-asan
  # llvmpipe on the calling thread: the leak check at exit then has no driver threads to stop,
  # which it sometimes fails to do.
  export LP_NUM_THREADS=0
  shift
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON >/dev/null
fi
[ -d "$build" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target lumo_reload_soak
reloads="${1:-1000}"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
# The demo's stub folder is a link into the tree: copied as files, so the edits stay in the copy.
cp -rL demos/afterglow/. "$copy/"
DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  MESA_SHADER_CACHE_DIR="$copy/.mesa-shader-cache" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
  "$build/bench/soak/lumo_reload_soak" "$copy" "$reloads"

#!/usr/bin/env bash
# Runs every libFuzzer target built in BUILD_DIR for SECONDS each, from its seed corpus and with its
# dictionary. Fails on the first finding; the input that caused it is left in the working folder.
#   tools/run-fuzzers.sh [BUILD_DIR] [SECONDS] [KEEP]
# With KEEP (a path prefix), each target's corpus grows between runs in the folder KEEP-NAME: the
# seeds are merged into it, the run adds what it finds, and the next run starts from there.
# Without it each run starts from the seeds in a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-build-fuzz}
seconds=${2:-60}
keep=${3:-}
fuzz_dir=$root/tests/fuzz
# The OpenGL driver's and SDL's own leftovers, as the sanitizer suite has them; no shader cache,
# so that every input compiles what it makes; llvmpipe on the calling thread alone, so that the
# leak checks have no driver threads to stop (with them the check sometimes dies in its tracer).
export LSAN_OPTIONS="suppressions=$fuzz_dir/../sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
unset DISPLAY

shopt -s nullglob
for source in "$fuzz_dir"/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  corpus_name=${name%_fuzzer}
  binary="$build_dir/tests/fuzz/$name"
  seeds=$(mktemp -d)
  cp -r "$fuzz_dir/corpus/$corpus_name/." "$seeds/" 2>/dev/null || true
  if [[ -f "$fuzz_dir/$corpus_name.seeds" ]]; then
    grep -v '^#' "$fuzz_dir/$corpus_name.seeds" | while read -r seed; do
      cp "$root/$seed" "$seeds/$(echo "$seed" | tr / _)"
    done
  fi
  # Drawing compiles programs on llvmpipe: an input may take seconds on two cores.
  timeout=2
  rss=1024
  if [[ $corpus_name == render ]]; then
    timeout=30
    rss=2048
  fi
  options=(-timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=1)
  [[ -f "$fuzz_dir/$corpus_name.dict" ]] && options+=(-dict="$fuzz_dir/$corpus_name.dict")
  if [[ -n $keep ]]; then
    work=$keep-$corpus_name
    mkdir -p "$work"
    echo "== $name: merging the seeds into $work"
    "$binary" "${options[@]}" -merge=1 "$work" "$seeds"
  else
    work=$(mktemp -d)
    cp -r "$seeds/." "$work/"
  fi
  echo "== $name for ${seconds}s"
  "$binary" "${options[@]}" -max_total_time="$seconds" "$work"
  [[ -n $keep ]] || rm -rf "$work"
  rm -rf "$seeds"
done

#!/usr/bin/env bash
# Runs every libFuzzer target built in BUILD_DIR for SECONDS each, from its seed corpus and with its
# dictionary. Fails on the first finding; the input that caused it is left in the working folder.
set -euo pipefail
build_dir=${1:-build-fuzz}
seconds=${2:-60}
fuzz_dir=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)

shopt -s nullglob
for source in "$fuzz_dir"/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  corpus_name=${name%_fuzzer}
  binary="$build_dir/tests/fuzz/$name"
  work=$(mktemp -d)
  cp -r "$fuzz_dir/corpus/$corpus_name/." "$work/" 2>/dev/null || true
  options=(-max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -print_final_stats=1)
  [[ -f "$fuzz_dir/$corpus_name.dict" ]] && options+=(-dict="$fuzz_dir/$corpus_name.dict")
  echo "== $name for ${seconds}s"
  "$binary" "${options[@]}" "$work"
  rm -rf "$work"
done

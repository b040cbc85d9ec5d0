#!/usr/bin/env bash
# Builds every program of the sample demo and of the test documents with the player, writing their
# GLSL (--dump-shaders), and checks each text with the reference compiler, glslangValidator: what
# llvmpipe accepts must be valid GLSL 4.30 for stricter drivers too.
#   tools/check-glsl.sh [PLAYER]        (default build/lumo-player)
# Fails when a text does not validate, or when no program was built at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/lumo-player}
command -v glslangValidator >/dev/null || { echo "glslangValidator is missing (glslang-tools)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shaders"

# The sample demo as it is; each test document as the demo of a folder of its own. Documents that
# are broken on purpose build what they can; the player's verdict on them does not matter here.
"$player" --check --log-level error --dump-shaders "$work/shaders" "$root/demos/afterglow" \
  >/dev/null 2>&1 || true
index=0
while IFS= read -r document; do
  folder="$work/demo-$index"
  mkdir "$folder"
  cp "$document" "$folder/demo.lumo"
  ln -s "$root/engine" "$folder/engine"
  timeout 120 "$player" --check --log-level error --dump-shaders "$work/shaders" "$folder" \
    >/dev/null 2>&1 || true
  index=$((index + 1))
done < <(find "$root/tests" -name '*.lumo' -not -path '*/golden/*' | sort)

count=0
failed=0
for text in "$work"/shaders/*.vert "$work"/shaders/*.frag; do
  [[ -e $text ]] || continue
  count=$((count + 1))
  if ! output=$(glslangValidator "$text" 2>&1); then
    failed=$((failed + 1))
    echo "== $(basename "$text") does not validate:"
    echo "$output" | head -20
    echo "-- its text:"
    head -c 4000 "$text"
  fi
done
echo "glslangValidator: $count shader texts from $((index + 1)) documents, $failed failed"
[[ $count -gt 0 && $failed -eq 0 ]]

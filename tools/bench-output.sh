#!/usr/bin/env bash
# The frame path's figures side by side, on the sample demo: --benchmark, --capture and --video
# of the same beats at 1280x720 and 1920x1080, on the cores at hand and on two (taskset -c 0,1),
# with the player's and the encoder's peak resident memory. Not part of the test suite.
#
#   tools/bench-output.sh [PLAYER] [DEMO]
# ALL_CPUS and TWO_CPUS (taskset lists) pick other processors, to keep clear of other work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/lumo-player}
demo=${2:-$root/demos/afterglow}
# 121 frames: enough that the encoder's start and the muxing of the music weigh little.
range=(--from 40 --to 56 --fps 16)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
unset DISPLAY

# The figure after "(" in the player's closing Info line: frames per second of the whole loop.
rate() { sed -n 's/.* in [0-9.]* s (\([0-9.]*\) fps).*/\1/p' "$1" | tail -n1; }
memory() { sed -n 's/.*peak resident memory: \(player [0-9]* MB, encoder [0-9]* MB\).*/\1/p' "$1" | tail -n1; }

run() {
  local cores=$1 size=$2 prefix=()
  if [[ $cores == 2 ]]; then
    prefix=(taskset -c "${TWO_CPUS:-0,1}")
  elif [[ -n ${ALL_CPUS:-} ]]; then
    prefix=(taskset -c "$ALL_CPUS")
  fi
  "${prefix[@]}" "$player" --log-level info --benchmark --size "$size" "${range[@]}" "$demo" \
    >"$work/bench.out" 2>"$work/bench.err"
  local bench capture video
  bench=$(sed -n 's/.*: \([0-9.]*\) fps;.*/\1/p' "$work/bench.out")
  rm -rf "$work/frames"
  "${prefix[@]}" "$player" --log-level info --capture "$work/frames" --size "$size" "${range[@]}" \
    "$demo" 2>"$work/capture.err" >/dev/null
  capture=$(rate "$work/capture.err")
  "${prefix[@]}" "$player" --log-level info --video "$work/out.mp4" --size "$size" "${range[@]}" \
    "$demo" 2>"$work/video.err" >/dev/null
  video=$(rate "$work/video.err")
  printf "%-5s %-9s  benchmark %6.2f fps  capture %6.2f fps (%.2fx)  video %6.2f fps (%.2fx)\n" \
    "$cores" "$size" "$bench" "$capture" "$(echo "$capture / $bench" | bc -l)" "$video" \
    "$(echo "$video / $bench" | bc -l)"
  printf "%-16s  memory: benchmark %s; video %s\n" "" "$(memory "$work/bench.err")" \
    "$(memory "$work/video.err")"
  sed -n 's/.*\(benchmark: .*\)/                  \1/p' "$work/bench.out"
}

cores=$(nproc)
[[ -n ${ALL_CPUS:-} ]] && cores=$(taskset -c "$ALL_CPUS" nproc)
echo "cores: $cores at hand; beats 40-56 at 16 fps"
for size in 1280x720 1920x1080; do
  run "$cores" "$size"
  run 2 "$size"
done

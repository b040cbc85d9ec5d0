#!/usr/bin/env bash
# The frame path's figures side by side, on the sample demo: --benchmark, --capture and --video
# of the same beats at 1280x720 and 1920x1080, on the cores at hand and on two (taskset -c 0,1),
# with the player's and the encoder's peak resident memory. Not part of the test suite.
#
#   tools/bench-output.sh [PLAYER] [DEMO]
# ALL_CPUS and TWO_CPUS (taskset lists) pick other processors, to keep clear of other work.
# ROUNDS (3) rounds of the three runs each; the figures are their medians, the ratios those of
# the ratios within each round: a machine's speed drifts by several per cent from run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/lumo-player}
demo=${2:-$root/demos/afterglow}
# 121 frames: enough that the encoder's start and the muxing of the music weigh little.
range=(--from 40 --to 56 --fps 16)
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
unset DISPLAY

# The figure after "(" in the player's closing Info line: frames per second of the whole loop.
rate() { sed -n 's/.* in [0-9.]* s (\([0-9.]*\) fps).*/\1/p' "$1" | tail -n1; }
memory() { sed -n 's/.*peak resident memory: \(player [0-9]* MB, encoder [0-9]* MB\).*/\1/p' "$1" | tail -n1; }

# The middle value of its arguments (the upper middle of an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int(NR / 2) + 1]}'; }

# One round: the benchmark, the capture and the video one after the other, so that their ratios
# compare runs made close together on a machine whose speed drifts.
round() {
  "${prefix[@]}" "$player" --log-level info --benchmark --size "$size" "${range[@]}" "$demo" \
    >"$work/bench.out" 2>"$work/bench.err"
  rm -rf "$work/frames"
  "${prefix[@]}" "$player" --log-level info --capture "$work/frames" --size "$size" "${range[@]}" \
    "$demo" 2>"$work/capture.err" >/dev/null
  "${prefix[@]}" "$player" --log-level info --video "$work/out.mp4" --size "$size" "${range[@]}" \
    "$demo" 2>"$work/video.err" >/dev/null
  local bench capture video
  bench=$(sed -n 's/.*: \([0-9.]*\) fps;.*/\1/p' "$work/bench.out")
  capture=$(rate "$work/capture.err")
  video=$(rate "$work/video.err")
  benches+=("$bench")
  captures+=("$capture")
  videos+=("$video")
  capture_ratios+=("$(echo "$capture / $bench" | bc -l)")
  video_ratios+=("$(echo "$video / $bench" | bc -l)")
}

run() {
  local cores=$1 size=$2 prefix=()
  if [[ $cores == 2 ]]; then
    prefix=(taskset -c "${TWO_CPUS:-0,1}")
  elif [[ -n ${ALL_CPUS:-} ]]; then
    prefix=(taskset -c "$ALL_CPUS")
  fi
  local benches=() captures=() videos=() capture_ratios=() video_ratios=()
  for ((i = 0; i < rounds; i++)); do
    round
  done
  printf "%-5s %-9s  benchmark %6.2f fps  capture %6.2f fps (%.2fx)  video %6.2f fps (%.2fx)\n" \
    "$cores" "$size" "$(median "${benches[@]}")" "$(median "${captures[@]}")" \
    "$(median "${capture_ratios[@]}")" "$(median "${videos[@]}")" "$(median "${video_ratios[@]}")"
  printf "%-16s  ratios of each round: capture %s; video %s\n" "" \
    "$(printf '%.2f ' "${capture_ratios[@]}")" "$(printf '%.2f ' "${video_ratios[@]}")"
  printf "%-16s  memory: benchmark %s; video %s\n" "" "$(memory "$work/bench.err")" \
    "$(memory "$work/video.err")"
  sed -n 's/.*\(benchmark: .*\)/                  \1/p' "$work/bench.out"
}

cores=$(nproc)
[[ -n ${ALL_CPUS:-} ]] && cores=$(taskset -c "$ALL_CPUS" nproc)
echo "cores: $cores at hand; beats 40-56 at 16 fps; medians of $rounds rounds"
for size in 1280x720 1920x1080; do
  run "$cores" "$size"
  run 2 "$size"
done

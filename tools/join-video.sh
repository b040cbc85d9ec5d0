#!/usr/bin/env bash
# Joins the video exports of consecutive ranges of a demo into the export of the whole range:
# their pictures back to back (ffmpeg's concat demuxer, no re-encoding), the music muxed once over
# the whole from the first part's first frame. The parts must come in order and share size, rate
# and codec settings (exports of one demo with the same options do); consecutive --from/--to
# ranges share no frame, so none is missing or repeated.
#
#   tools/join-video.sh OUTPUT DEMO_DIR PART...
#
# OUTPUT's extension picks the container (.mp4, .mkv, .webm), as for the player's --video. The
# file is written beside OUTPUT under a temporary name and renamed when complete.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 OUTPUT DEMO_DIR PART..." >&2
  exit 2
fi
output=$1
demo=$2
shift 2
for tool in ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not on PATH (install Debian's ffmpeg)" >&2; exit 2; }
done

case "${output,,}" in
  *.mp4) format=mp4; audio=(-c:a aac -b:a 192k); extra=(-movflags +faststart) ;;
  *.mkv) format=matroska; audio=(-c:a aac -b:a 192k); extra=() ;;
  *.webm) format=webm; audio=(-c:a libopus -b:a 160k); extra=() ;;
  *) echo "$0: unknown video type of $output (use .mp4, .mkv or .webm)" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$output.part"' EXIT

# Each part lasts exactly its frames, whatever its sound's last packet says.
frames=0
rate=""
for part in "$@"; do
  read -r count part_rate < <(ffprobe -v error -select_streams v:0 -count_packets \
    -show_entries stream=nb_read_packets,r_frame_rate -of csv=p=0 "$part" |
    awk -F, '{print $2, $1}')
  rate=${rate:-$part_rate}
  frames=$((frames + count))
  path=$(realpath "$part")
  printf "file '%s'\nduration %s\n" "${path//\'/\'\\\'\'}" \
    "$(awk -v n="$count" -v r="$part_rate" 'BEGIN { split(r, q, "/"); printf "%.6f", n * q[2] / q[1] }')" \
    >>"$work/parts.txt"
done
length=$(awk -v n="$frames" -v r="$rate" 'BEGIN { split(r, q, "/"); printf "%.6f", n * q[2] / q[1] }')
start=$(ffprobe -v error -show_entries format_tags=comment -of default=nw=1:nk=1 "$1" |
  sed -n 's/^lumo-player first frame at \([0-9.]*\) s$/\1/p')
start=${start:-0}

music=()
if [[ -r "$demo/demo.mp3" ]]; then
  music=(-i "$demo/demo.mp3" -map 0:v -map 1:a
    -af "atrim=start=$start,asetpts=PTS-STARTPTS,apad,atrim=end=$length" "${audio[@]}")
else
  echo "$0: $demo/demo.mp3 cannot be read: the video has no sound" >&2
fi
ffmpeg -hide_banner -nostdin -loglevel error -y -f concat -safe 0 -i "$work/parts.txt" \
  "${music[@]}" -c:v copy -metadata "comment=lumo-player first frame at $start s" \
  "${extra[@]}" -f "$format" "$output.part"
mv "$output.part" "$output"
echo "$output: $frames frames, $length s"

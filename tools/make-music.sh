#!/usr/bin/env bash
# Synthesizes the sample demo's music and encodes demos/afterglow/demo.mp3.
# Installs the MP3 encoder (Debian's lame) when it is missing, with sudo when
# not run as root. The same sources give the same MP3 bytes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
output="$root/demos/afterglow/demo.mp3"

if ! command -v lame >/dev/null; then
  echo "Installing: lame"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends lame
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$root/tools/make-music.py" "$work/demo.wav"
# Constant 160 kbit/s, no ID3 tag. The encoder's info frame stays: decoders
# read the encoder delay from it, so the first beat plays at time zero.
lame --quiet --cbr -b 160 -q 2 --noreplaygain "$work/demo.wav" "$work/demo.mp3"
mkdir -p "$(dirname "$output")"
mv "$work/demo.mp3" "$output"
echo "Wrote $output ($(stat -c %s "$output") bytes)"

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the player need.
# Does nothing when all of them are present; uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make python3
  clang libclang-rt-14-dev clang-format
  rapidjson-dev libglew-dev libsdl2-dev libsdl2-mixer-dev libpng-dev libdeflate-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgl-dev
  ffmpeg parallel
  xvfb xauth xdotool imagemagick
  patchelf help2man lintian zip dpkg-dev file binutils util-linux
  glslang-tools
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

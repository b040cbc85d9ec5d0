#!/usr/bin/env bash
# Makes the bundle that runs on a stock desktop as it comes:
#   tools/make-dist.sh BUILD_DIR VERSION [OUT_DIR]
# writes OUT_DIR/lumo-player-VERSION-linux-x86_64.tar.gz and .zip (OUT_DIR defaults to dist/),
# each holding one folder:
#   play               the launcher: plays the bundled demo, or the demo folder given last
#   bin/lumo-player    the player, stripped, its search path $ORIGIN/../lib (DT_RPATH)
#   lib/               every library it needs beyond tools/dist/base-libs.txt, each searching
#                      $ORIGIN first, so their own needs come from the bundle too
#   afterglow/         the sample demo, its stub folder copied in
#   README.txt
set -euo pipefail

build=${1:?build folder}
version=${2:?version}
here=$(cd "$(dirname "$0")/.." && pwd)
out=${3:-$here/dist}
name=lumo-player-$version-linux-x86_64
stage=$out/$name
player=$build/lumo-player
[[ -x "$player" ]] || { echo "make-dist: no player at $player" >&2; exit 1; }

# shellcheck source=dist/libraries.sh
source "$here/tools/dist/libraries.sh"

# Where the build machine's loader finds each library the player needs, by file name.
declare -A found
while read -r soname arrow path _; do
    [[ "$arrow" == "=>" && -f "$path" ]] && found[$soname]=$path
done < <(ldd "$player")

rm -rf "$stage"
mkdir -p "$stage/bin" "$stage/lib"
cp "$player" "$stage/bin/lumo-player"
strip --strip-unneeded "$stage/bin/lumo-player"

# Walks the needs from the player down; a base library's own needs are the machine's affair.
queue=("$stage/bin/lumo-player")
while [[ ${#queue[@]} -gt 0 ]]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for soname in $(needed "$file"); do
        is_base "$soname" && continue
        [[ -e "$stage/lib/$soname" ]] && continue
        from=${found[$soname]:-}
        [[ -n "$from" ]] || { echo "make-dist: $soname (needed by $file) not found" >&2; exit 1; }
        cp -L "$from" "$stage/lib/$soname"
        chmod 0644 "$stage/lib/$soname"
        queue+=("$stage/lib/$soname")
    done
done

# shellcheck disable=SC2016 # $ORIGIN is the loader's word, not the shell's
patchelf --force-rpath --set-rpath '$ORIGIN/../lib' "$stage/bin/lumo-player"
for library in "$stage"/lib/*; do
    # A RUNPATH serves the library's own needs and the decoders it opens itself.
    # shellcheck disable=SC2016
    patchelf --set-rpath '$ORIGIN' "$library"
done

cp -rL "$here/demos/afterglow" "$stage/afterglow"
install -m 0755 "$here/tools/dist/play" "$stage/play"
sed "s/@VERSION@/$version/" "$here/tools/dist/README.txt" >"$stage/README.txt"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage/afterglow" "$stage/README.txt" -type f -exec chmod 0644 {} +

rm -f "$out/$name.tar.gz" "$out/$name.zip"
tar -C "$out" --owner=0 --group=0 --numeric-owner --sort=name -czf "$out/$name.tar.gz" "$name"
(cd "$out" && zip -qrX "$name.zip" "$name")
echo "$out/$name.tar.gz: $(du -sh "$stage" | cut -f1) in $(find "$stage" -type f | wc -l) files," \
    "$(ls "$stage/lib" | wc -l) bundled libraries"

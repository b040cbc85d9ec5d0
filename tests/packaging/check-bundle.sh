#!/usr/bin/env bash
# The bundle as a party machine meets it:
#   tests/packaging/check-bundle.sh dist/lumo-player-VERSION-linux-x86_64.tar.gz
# extracted into a read-only folder open to all, run by an unprivileged user (nobody, when this
# runs as root) in a clean environment. Its --check passes; the loader's trace shows each library
# the bundle carries taken from the bundle and no library beyond the base list taken from the
# system; no file needs a newer glibc or libstdc++ than the oldest target (Ubuntu 22.04) has.
set -euo pipefail

archive=$(readlink -f "${1:?archive}")
here=$(cd "$(dirname "$0")/../.." && pwd)
# The oldest target's newest symbol versions: glibc 2.35, GCC 12's libstdc++.
max_glibc=2.35
max_glibcxx=3.4.30
max_cxxabi=1.3.13

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

world=$(mktemp -d)
trap 'chmod -R u+w "$world"; rm -rf "$world"' EXIT
tar -C "$world" -xzf "$archive"
bundle=$(find "$world" -mindepth 1 -maxdepth 1 -type d)
chmod -R a+rX,a-w "$world"
chmod 0555 "$world"

# As nobody when we can become someone else, as ourselves (already not root) otherwise.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
run_clean() {
    (cd "$world" && "${as_user[@]}" env -i PATH=/usr/bin:/bin "$@")
}

# --check of the bundled demo through the launcher; then the player alone under the loader's
# trace (the launcher's own tools would fill it).
if ! run_clean "$bundle/play" --check >"$world.out" 2>"$world.err"; then
    fail "./play --check exited non-zero"
    cat "$world.err" >&2
fi
grep -q '^errors: 0$' "$world.out" || fail "--check did not report 'errors: 0'"
grep -q 'afterglow/demo.lumo: ' "$world.out" || fail "--check did not summarise the bundled demo"
[[ ! -s "$world.err" ]] || fail "a clean --check wrote to stderr: $(cat "$world.err")"
echo "./play --check in the bundle as $(run_clean id -un):"
cat "$world.out"
trace=$world.trace
run_clean LD_DEBUG=libs "$bundle/bin/lumo-player" --check "$bundle/afterglow" >/dev/null 2>"$trace" ||
    fail "lumo-player --check under LD_DEBUG=libs exited non-zero"

# Every name a file of the bundle needs.
# shellcheck source=../../tools/dist/libraries.sh
source "$here/tools/dist/libraries.sh"
mapfile -t needs < <(for file in "$bundle"/bin/* "$bundle"/lib/*; do needed "$file"; done | sort -u)

# Where the loader took each library it started: "calling init: PATH".
mapfile -t loaded < <(sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$trace" | sort -u)
from_bundle=0
for soname in "${needs[@]}"; do
    is_base "$soname" && continue
    [[ -f "$bundle/lib/$soname" ]] || fail "$soname is needed but not in the bundle"
    took=""
    for path in "${loaded[@]}"; do
        [[ "$(basename "$path")" == "$soname" ]] && took=$(realpath -m "$path")
    done
    if [[ "$took" == "$bundle/lib/$soname" ]]; then
        from_bundle=$((from_bundle + 1))
    else
        fail "$soname taken from '${took:-nowhere}', not from the bundle"
    fi
done
echo "libraries beyond the base list taken from the bundle: $from_bundle of $(ls "$bundle/lib" | wc -l)"
for library in "$bundle"/lib/*; do
    printf '%s\n' "${needs[@]}" | grep -qxF "$(basename "$library")" ||
        fail "lib/$(basename "$library") is carried but nothing needs it"
done

# Symbol versions: the newest each file needs, against the oldest target's.
newest() {
    { objdump -T "$1" | grep -oE "\b$2_[0-9.]+" || true; } | sed "s/^$2_//" | sort -V | tail -1
}
within() {
    [[ -z "$1" || "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" == "$2" ]]
}
for file in "$bundle"/bin/* "$bundle"/lib/*; do
    glibc=$(newest "$file" GLIBC)
    glibcxx=$(newest "$file" GLIBCXX)
    cxxabi=$(newest "$file" CXXABI)
    within "$glibc" "$max_glibc" || fail "$(basename "$file") needs GLIBC_$glibc"
    within "$glibcxx" "$max_glibcxx" || fail "$(basename "$file") needs GLIBCXX_$glibcxx"
    within "$cxxabi" "$max_cxxabi" || fail "$(basename "$file") needs CXXABI_$cxxabi"
done
all_glibc=$(for file in "$bundle"/bin/* "$bundle"/lib/*; do newest "$file" GLIBC; done | sort -V | tail -1)
all_glibcxx=$(for file in "$bundle"/bin/* "$bundle"/lib/*; do newest "$file" GLIBCXX; done | sort -V | tail -1)
echo "newest symbol versions needed: GLIBC_$all_glibc, GLIBCXX_$all_glibcxx"

# Nothing written beside itself: the folder is read-only, so a write would have failed the
# check; and the player found its own version there.
run_clean "$bundle/play" --version | grep -q '^lumo-player ' || fail "./play --version"

rm -f "$trace" "$world.out" "$world.err"
if [[ $failures -gt 0 ]]; then
    echo "bundle check: $failures failures" >&2
    exit 1
fi
echo "bundle check: passed"

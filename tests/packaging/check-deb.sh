#!/usr/bin/env bash
# The Debian package:
#   tests/packaging/check-deb.sh dist/lumo-player_VERSION_amd64.deb
# its contents listed and checked, its dependencies found by shlibdeps, lintian without an error;
# when run as root, installed, its demo checked as nobody, and removed again.
set -euo pipefail

deb=$(readlink -f "${1:?package}")
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lumo-player \
    ./usr/share/lumo-player/afterglow/demo.lumo \
    ./usr/share/lumo-player/afterglow/loading.lumo \
    ./usr/share/lumo-player/afterglow/demo.mp3 \
    ./usr/share/lumo-player/afterglow/engine/main/uber.shader \
    ./usr/share/man/man1/lumo-player.1.gz \
    ./usr/share/bash-completion/completions/lumo-player \
    ./usr/share/doc/lumo-player/copyright \
    ./usr/share/doc/lumo-player/changelog.gz; do
    grep -q " $path$" <<<"$listing" || fail "the package lacks $path"
done
grep -q '^l' <<<"$listing" && fail "the package holds links: $(grep '^l' <<<"$listing")"
grep -v ' root/root ' <<<"$listing" && fail "files not owned by root"
grep -q '^-rwxr-xr-x .* ./usr/bin/lumo-player$' <<<"$listing" || fail "/usr/bin/lumo-player is not 0755"
here=$(cd "$(dirname "$0")/../.." && pwd)
while read -r stub; do
    grep -q " ./usr/share/lumo-player/afterglow/engine/main/$stub$" <<<"$listing" ||
        fail "the package lacks the stub $stub"
done < <(cd "$here/engine/main" && find . -type f -name '*.shader' | sed 's|^\./||')

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libglew2.2 libdeflate0 libc6 libstdc++6; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package"
done

# lintian as an ordinary user: it warns about running as root.
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
report=$(cd / && "${as_user[@]}" env -i PATH=/usr/bin:/bin TMPDIR=/tmp lintian --display-info "$deb" 2>&1) || true
echo "lintian: ${report:-(nothing to report)}"
grep -q '^E: ' <<<"$report" && fail "lintian reports errors"

if [[ $(id -u) -eq 0 ]]; then
    if dpkg-query -W -f='${Status}' lumo-player 2>/dev/null | grep -q 'install ok installed'; then
        echo "lumo-player is installed already: install and removal not tried" >&2
    else
        apt=(apt-get -y -q -o DPkg::Lock::Timeout=300)
        DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >/dev/null
        if (cd / && "${as_user[@]}" env -i PATH=/usr/bin:/bin \
            lumo-player --check /usr/share/lumo-player/afterglow); then
            echo "installed: lumo-player --check /usr/share/lumo-player/afterglow passed"
        else
            fail "lumo-player --check of the installed demo"
        fi
        man -l /usr/share/man/man1/lumo-player.1.gz 2>/dev/null | grep -q -- '--check' ||
            fail "the man page does not describe --check"
        DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove lumo-player >/dev/null
        [[ ! -e /usr/bin/lumo-player && ! -e /usr/share/lumo-player ]] ||
            fail "files left after removal"
    fi
fi

if [[ $failures -gt 0 ]]; then
    echo "package check: $failures failures" >&2
    exit 1
fi
echo "package check: passed"

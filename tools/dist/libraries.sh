# Sourced by the bundle's scripts: the base list and the needs of an ELF file.

# The patterns of tools/dist/base-libs.txt, comments and blank lines left out.
mapfile -t base_libraries < <(grep -v '^\s*\(#\|$\)' "$(dirname "${BASH_SOURCE[0]}")/base-libs.txt")

# True when the library file name $1 is on the base list.
is_base() {
    local pattern
    for pattern in "${base_libraries[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as a glob
        [[ "$1" == $pattern ]] && return 0
    done
    return 1
}

# The library names the ELF file $1 needs (DT_NEEDED), one a line.
needed() {
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

#!/usr/bin/env bash
# Installs the Release build in build/release into a temporary prefix and
# plays one move with the installed vorn from another folder: the move must
# come from the book under the prefix. As root it also builds the Debian
# package, installs it with dpkg, plays one move with /usr/bin/vorn and
# removes the package again (VORN_DEB=0 leaves that out).
#
# Usage: tools/install-test.sh [BUILD]   (BUILD: build/release by default,
# built already, as tools/build.sh leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/release}" && pwd)

. tools/packages.sh
# The man page is made with help2man; configuring again finds it when it was
# only now installed.
ensurepackages help2man || echo "help2man could not be installed: no man page"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake "$build" >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

work=$(mktemp -d)
cleanup() {
    if [ -n "${debinstalled:-}" ]; then dpkg -r vorn >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
passes=0
check() {  # NAME OK SEEN: a pass when OK is 1, else a failure that shows SEEN
    local name=$1 ok=$2 seen=$3
    if [ "$ok" = 1 ]; then
        passes=$((passes + 1))
        echo "ok   $name"
    else
        failures=$((failures + 1))
        echo "FAIL $name"
        printf '%s\n' "$seen" | sed 's/^/     /'
    fi
}

# A move of `vorn move start` from the book: the answer names the book (the
# status line of a book move begins with "book"; the engine's notice of a
# missing book, "vorn: no opening book at ...", does not count), then comes
# the move. The settings are a fresh user's, so the book is used.
playsfrombook() {  # PROGRAM: prints what it printed, returns whether it passed
    local program=$1 out
    out=$(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
        XDG_CONFIG_HOME="$work/home/config" "$program" move start --time 0.2 2>&1 </dev/null) || true
    printf '%s\n' "$out"
    grep -v '^vorn:' <<<"$out" | grep -qiw 'book' && grep -q '^move [0-9]' <<<"$out"
}

# A host that loads the library (the tests' dlopen host) gets a book move
# from the starting position.
testhost="$build/tests/vorn_testhost"
hostplaysfrombook() {  # LIBRARY: prints what the host printed, returns whether it passed
    local out
    out=$(cd "$work/elsewhere" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "$testhost" "$1" \
        getmove B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12 0.2 0 0 2>&1 </dev/null) || true
    printf '%s\n' "$out"
    grep -q '^@ getmove .* | book ' <<<"$out"
}

mkdir -p "$work/elsewhere" "$work/home"

echo "== cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
files=(bin/vorn lib/libvorn_new.so include/vorn.h share/vorn/book.bin share/vorn/openings.txt
       share/doc/vorn/copyright share/doc/vorn/changelog.gz)
command -v help2man >/dev/null && files+=(share/man/man1/vorn.1.gz)
for f in "${files[@]}"; do
    check "installed $f" "$([ -f "$prefix/$f" ] && echo 1 || echo 0)" "$(cd "$prefix" && find . -type f)"
done
out=$(gzip -dc "$prefix/share/doc/vorn/changelog.gz" 2>&1) || true
check "the changelog names this version" "$(grep -q "^vorn ($("$prefix/bin/vorn" --version | cut -d' ' -f2)) " <<<"$out" \
    && echo 1 || echo 0)" "$out"
# The man page has a section of each command of 'vorn help', and of the
# actions of book.
if [ -f "$prefix/share/man/man1/vorn.1.gz" ]; then
    missing=
    page=$(gzip -dc "$prefix/share/man/man1/vorn.1.gz")
    for c in $("$prefix/bin/vorn" help | sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p') "book build" "book show"; do
        grep -q "^\.SS \"vorn $c\"" <<<"$page" || missing="$missing $c"
    done
    check "the man page documents every command" "$([ -z "$missing" ] && echo 1 || echo 0)" "missing:$missing"
fi
out=$(playsfrombook "$prefix/bin/vorn") && ok=1 || ok=0
check "the installed vorn plays from the book of the prefix" "$ok" "$out"
if [ -x "$testhost" ]; then
    out=$(hostplaysfrombook "$prefix/lib/libvorn_new.so") && ok=1 || ok=0
    check "a host loading the installed library gets its book move" "$ok" "$out"
fi

# A moved prefix still finds its book: the folders are found from the
# program's own place.
mv "$prefix" "$work/moved"
out=$(playsfrombook "$work/moved/bin/vorn") && ok=1 || ok=0
check "a moved prefix still plays from its book" "$ok" "$out"

# Generated databases of an installed engine go to the user's data folder.
out=$(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    "$work/moved/bin/vorn" dbgen --pieces 2 --no-progress 2>&1 </dev/null) || true
check "vorn dbgen of an installed engine writes to \$XDG_DATA_HOME/vorn/db" \
    "$([ -f "$work/home/data/vorn/db/db2.idx" ] && echo 1 || echo 0)" "$out"
out=$(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    "$work/moved/bin/vorn" db --info 2>&1 </dev/null) || true
check "the installed engine reads its databases from there" \
    "$(grep -qF "$work/home/data/vorn/db" <<<"$out" && echo 1 || echo 0)" "$out"

if [ "$(id -u)" = 0 ] && [ "${VORN_DEB:-1}" != 0 ] && command -v dpkg-shlibdeps >/dev/null; then
    echo "== the Debian package"
    if dpkg-query -W -f='${Status}' vorn 2>/dev/null | grep -q "install ok installed"; then
        echo "skip the package test: a vorn package is installed here already and stays as it is"
    else
        rm -rf "$build/packages"
        out=$(cd "$build" && cpack -G DEB 2>&1) || true
        deb=$(ls "$build"/packages/vorn_*_amd64.deb 2>/dev/null | head -1)
        check "cpack made vorn_VERSION_amd64.deb" "$([ -n "$deb" ] && echo 1 || echo 0)" "$out"
        if [ -n "$deb" ]; then
            contents=$(dpkg-deb -c "$deb")
            check "the package carries its copyright and changelog" \
                "$(grep -q ' ./usr/share/doc/vorn/copyright$' <<<"$contents" &&
                   grep -q ' ./usr/share/doc/vorn/changelog.gz$' <<<"$contents" && echo 1 || echo 0)" "$contents"
            depends=$(dpkg-deb -f "$deb" Depends)
            check "the package declares its libraries" "$(grep -q 'libc6' <<<"$depends" && echo 1 || echo 0)" \
                "Depends: $depends"
            debinstalled=1
            out=$(dpkg -i "$deb" 2>&1) && ok=1 || ok=0
            check "dpkg -i installs the package" "$ok" "$out"
            out=$(playsfrombook /usr/bin/vorn) && ok=1 || ok=0
            check "the packaged vorn plays from its book" "$ok" "$out"
            if [ -x "$testhost" ]; then
                out=$(hostplaysfrombook libvorn_new.so) && ok=1 || ok=0
                check "a host loading libvorn_new.so by its name gets its book move" "$ok" "$out"
            fi
            out=$(dpkg -r vorn 2>&1) && ok=1 || ok=0
            debinstalled=
            check "dpkg -r removes it" "$([ "$ok" = 1 ] && [ ! -e /usr/bin/vorn ] && echo 1 || echo 0)" "$out"
        fi
    fi
fi

echo "install: $passes passed, $failures failed"
[ "$failures" = 0 ]

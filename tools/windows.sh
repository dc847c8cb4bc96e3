#!/usr/bin/env bash
# Cross-builds the Windows library vorn_new.dll with mingw-w64 and runs our
# Windows host program against it under Wine. Installs the two (Debian
# packages) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
ensurepackages g++-mingw-w64-x86-64-posix wine64

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j"$jobs"

# A private Wine prefix and home, so nothing of the user's is touched.
scratch=$(mktemp -d)
export HOME="$scratch" WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -w >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
cd build/windows
wine vorn_winhost.exe vorn_new.dll

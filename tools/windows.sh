#!/usr/bin/env bash
# Cross-builds the Windows library vorn_new.dll with mingw-w64 into build-win
# and runs the Windows tests under Wine (ctest in build-win): the import and
# export check, our Windows host programs, and the comparison of the DLL's
# answers with those of the Linux library in build/release, then zips the
# DLL with its book for a Windows host (build-win/packages). Installs
# mingw-w64 and Wine (Debian packages) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

. tools/packages.sh
ensurepackages g++-mingw-w64-x86-64-posix wine wine64

# The Linux build the comparison runs against, up to date with these sources.
tools/build.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVORN_NATIVE_BUILD="$root/build/release" >/dev/null
cmake --build build-win -j"$jobs"

# The tests make a Wine prefix and home of their own in build-win/wine and
# remove them afterwards, so nothing of the user's is touched.
ctest --test-dir build-win --output-on-failure

# The zip for a Windows host: vorn_new.dll, its book in engines\ and how a
# host loads it (cmake/install.cmake), in build-win/packages.
(cd build-win && cpack -G ZIP >/dev/null)
ls build-win/packages/vorn_*_win64.zip

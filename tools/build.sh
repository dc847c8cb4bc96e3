#!/usr/bin/env bash
# Installs what is missing (Debian packages), then builds Vorn in build/release.
# Usage: tools/build.sh [extra cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/packages.sh
ensurepackages g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
    libcpp-httplib-dev nlohmann-json3-dev libcli11-dev help2man

# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of jobs (a shared
# machine's share); otherwise every processor.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build/release -j"$jobs"

# The endgame databases of 2 to 4 pieces beside the program, where the engine
# looks for them by default (seconds; vorn dbgen --pieces 6 adds the rest).
if [ ! -f build/release/db/db4.idx ] || [ ! -f build/release/db/db4.cpr ]; then
    build/release/vorn dbgen --pieces 4 --threads "$jobs" --no-progress >/dev/null
fi

#!/usr/bin/env bash
# Builds Vorn and runs the whole test suite: the Release build, the address
# and undefined-behaviour sanitizer build, the thread sanitizer build with
# the search on four threads, a few seconds of every fuzz target
# (VORN_FUZZ_SECONDS each), the database generation's job graph on a one-node
# Slurm cluster when run as root (VORN_SLURM=0 leaves that out), and the
# Windows library under Wine (VORN_WINDOWS=0 leaves that out). Slow tests
# (deep perft) run too when VORN_SLOW=1. Compiler warnings are errors here.
#
# Usage: tools/test.sh [--quick]   (--quick: the Release build and its tests only)
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: tools/test.sh [--quick]" >&2; exit 2 ;;
esac

tools/build.sh -DVORN_WERROR=ON
# The browser test of vorn serve's page drives Debian's Chromium; without it
# that test is skipped, with a message.
. tools/packages.sh
ensurepackages chromium chromium-driver python3-selenium ||
    echo "chromium could not be installed: the browser test will be skipped"
jobs=$(nproc 2>/dev/null || echo 2)
exclude=(-LE slow)
[ "${VORN_SLOW:-0}" = 1 ] && exclude=()

echo "== release tests"
ctest --test-dir build/release --output-on-failure -j"$jobs" "${exclude[@]}"
echo "== install: cmake --install, the installed vorn and, as root, the Debian package"
tools/install-test.sh build/release
if [ "$quick" = 1 ]; then
    echo "== release tests passed (--quick: the other builds left out)"
    exit 0
fi

echo "== sanitizer tests"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_BENCH=OFF -DVORN_WERROR=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
VORN_LOAD_SECONDS=5 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs" "${exclude[@]}"
echo "== thread sanitizer: the search on four threads, the host contract and the server"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TSAN=ON -DVORN_BENCH=OFF -DVORN_WERROR=ON >/dev/null
cmake --build build/tsan -j"$jobs" --target vorn_tests vorn_serve_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/vorn_tests --gtest_filter='SearchThreads.*:HostThreads.*'
# The server's threads (requests, the analysis, the search's status lines).
VORN_LOAD_SECONDS=5 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/serve/vorn_serve_tests
# The search's own tests again with four threads (the node counts they pin
# are of searches without helpers).
VORN_TEST_THREADS=4 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build/tsan/tests/vorn_tests --gtest_filter='Search.*'
echo "== fuzz targets, ${VORN_FUZZ_SECONDS:-4} s each"
tools/fuzz.sh --build
ctest --test-dir build/fuzz --output-on-failure -j"$jobs"
if [ "${VORN_SLURM:-1}" != 0 ]; then
    echo "== the job graph on a one-node Slurm cluster"
    tools/slurm-test.sh
fi
if [ "${VORN_WINDOWS:-1}" != 0 ]; then
    echo "== Windows library under Wine"
    tools/windows.sh
fi
echo "== all tests passed"

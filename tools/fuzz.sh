#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, address and
# undefined-behaviour sanitizers) in build/fuzz, then runs every target (or
# the named ones) for SECONDS each, VORN_FUZZ_JOBS of them at a time (by
# default one per core, at most 8).
#
# Each target keeps its corpus in build/fuzz/corpus/NAME, seeded from
# fuzz/corpus/NAME, so a later run (also after an interruption) goes on from
# what the earlier ones found. Inputs that break a rule land in
# build/fuzz/crashes/NAME-*, the output in build/fuzz/logs/NAME.log, and the
# runs per target in build/fuzz/report.txt.
#
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]   (600 seconds by default)
#        tools/fuzz.sh --build                 only builds; the test command
#            then runs each target as a test for VORN_FUZZ_SECONDS (4) seconds
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build/fuzz

. tools/packages.sh
ensurepackages clang libclang-rt-dev llvm cmake make nlohmann-json3-dev

jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B "$tree" -DVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_FUZZ_SECONDS="${VORN_FUZZ_SECONDS:-4}" >/dev/null
cmake --build "$tree" -j"$jobs"
[ "${1:-}" = --build ] && exit 0

seconds=${1:-600}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: tools/fuzz.sh [SECONDS] [TARGET...] | --build" >&2
    exit 2
fi
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
    if [ ! -x "$tree/fuzz/fuzz_$t" ]; then
        echo "tools/fuzz.sh: no fuzz target \"$t\"" >&2
        exit 2
    fi
done
parallel=${VORN_FUZZ_JOBS:-$(( jobs < 8 ? jobs : 8 ))}
[ "$parallel" -ge 1 ] || parallel=1
mkdir -p "$tree/logs" "$tree/crashes"

# The number of inputs a target has run so far, from its log.
runs() {
    local log="$tree/logs/$1.log" n
    [ -f "$log" ] || { echo 0; return; }
    n=$(grep -a -o '^stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    [ -n "$n" ] || n=$(grep -a -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
    echo "${n:-0}"
}

# The machine is shared: a small quarantine keeps each process near 200 MB.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=10}

start() {
    local t=$1 dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    mkdir -p "$tree/corpus/$t"
    "$tree/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1536 -print_final_stats=1 \
        -artifact_prefix="$tree/crashes/$t-" "${dict[@]}" "$tree/corpus/$t" "fuzz/corpus/$t" \
        >"$tree/logs/$t.log" 2>&1 &
    pids[$t]=$!
}

declare -A pids=() status=()
queue=("${targets[@]}")
waves=$(( (${#targets[@]} + parallel - 1) / parallel ))
planned=$(( waves * seconds ))
began=$(date +%s)
lastline=0
ratetime=$began
ratetotal=0
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; echo; echo "interrupted: the corpora in $tree/corpus are kept" >&2; exit 130' INT TERM

while :; do
    running=0
    for t in "${!pids[@]}"; do
        if kill -0 "${pids[$t]}" 2>/dev/null; then
            running=$((running + 1))
        else
            rc=0
            wait "${pids[$t]}" || rc=$?
            status[$t]=$rc
            unset "pids[$t]"
        fi
    done
    while [ ${#queue[@]} -gt 0 ] && [ "$running" -lt "$parallel" ]; do
        start "${queue[0]}"
        queue=("${queue[@]:1}")
        running=$((running + 1))
    done
    [ "$running" -eq 0 ] && [ ${#queue[@]} -eq 0 ] && break

    now=$(date +%s)
    elapsed=$(( now - began ))
    total=0
    for t in "${targets[@]}"; do total=$(( total + $(runs "$t") )); done
    # The rate over the last minute or so.
    rate=$(( now > ratetime ? (total - ratetotal) / (now - ratetime) : 0 ))
    if [ $((now - ratetime)) -ge 60 ]; then ratetime=$now; ratetotal=$total; fi
    left=$(( planned > elapsed ? planned - elapsed : 0 ))
    done_=$(( elapsed < planned ? elapsed * 30 / planned : 30 ))
    bar=$(printf '%*s' "$done_" '' | tr ' ' '#')$(printf '%*s' $((30 - done_)) '' | tr ' ' '.')
    line=$(printf '[%s] %d/%d s, %d running, %d waiting, %d runs, %d runs/s, %d:%02d left' "$bar" "$elapsed" \
        "$planned" "$running" ${#queue[@]} "$total" "$rate" $((left / 60)) $((left % 60)))
    if [ -t 2 ]; then
        printf '\r%s' "$line" >&2
    elif [ $((now - lastline)) -ge 60 ]; then
        echo "$line" >&2
        lastline=$now
    fi
    sleep 2
done
[ -t 2 ] && echo >&2

# The report: runs, corpus size and crashes per target.
report="$tree/report.txt"
failed=0
{
    printf '%-16s %12s %8s %8s  %s\n' target runs runs/s corpus result
    for t in "${targets[@]}"; do
        n=$(runs "$t")
        files=$(find "$tree/corpus/$t" -type f | wc -l)
        result=ok
        if [ "${status[$t]:-1}" -ne 0 ]; then
            result="FAILED (exit ${status[$t]:-?}; see $tree/logs/$t.log)"
            failed=1
        fi
        printf '%-16s %12d %8d %8d  %s\n' "$t" "$n" $(( n / seconds )) "$files" "$result"
    done
} >"$report.tmp"
mv "$report.tmp" "$report"
cat "$report"
ls "$tree"/crashes/* >/dev/null 2>&1 && echo "inputs that broke a rule: $(ls "$tree"/crashes/* | tr '\n' ' ')"
exit $failed

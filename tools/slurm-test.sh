#!/usr/bin/env bash
# Tests the submission of the database generation's job graph on a real Slurm:
# starts a one-node cluster on this machine (tools/slurm-cluster.sh), checks
# that a failing job fails the graph and cancels what needs it, then submits
# the 4-piece plan through tools/slurm-submit.sh, waits for it and compares the
# files with those that `make -j` makes from the same plan, byte for byte.
# Stops the daemons it started however it ends. Installs Slurm and munge
# (Debian packages) when they are missing. The daemons run as root, so the
# test is skipped for any other user.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "$(id -u)" -ne 0 ]; then
    echo "Slurm test skipped: the one-node test cluster runs its daemons as root (VORN_SLURM=0 leaves it out)"
    exit 0
fi

. tools/packages.sh
ensurepackages slurmctld slurmd slurm-client munge make

tools/build.sh
vorn=$root/build/release/vorn

# A short folder: the cluster's sockets live in it.
temporary=${TMPDIR:-/tmp}
[ ${#temporary} -le 32 ] || temporary=/tmp
work=$(mktemp -d "$temporary/vorn-slurm.XXXXXX")
cluster=$work/cluster
finish() {
    local status=$?
    tools/slurm-cluster.sh stop "$cluster" || true
    # A failed run keeps its files for a look; an interrupted one has none worth keeping.
    if [ $status -eq 0 ] || [ $status -eq 130 ] || [ $status -eq 143 ]; then
        rm -rf "$work"
    else
        echo "Slurm test failed; its files are in $work" >&2
        tail -n 20 "$cluster/log/slurmctld.log" "$cluster/log/slurmd.log" >&2 2>/dev/null || true
    fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

tools/slurm-cluster.sh start "$cluster"
eval "$(tools/slurm-cluster.sh env "$cluster")"

echo "-- a failing job fails the graph, and the job that needs it is cancelled"
graph=$work/failing
mkdir -p "$graph"
{
    printf 'first\t-\ttouch %s/first\n' "$graph"
    printf 'broken\tfirst\texit 3\n'
    printf 'after\tbroken,first\ttouch %s/after\n' "$graph"
    printf 'apart\t-\ttouch %s/apart\n' "$graph"
} >"$graph/plan.jobs"
report=$graph/report
# The report goes to the test's output only when a check fails.
checkreport() {
    grep -q "$1" "$report" && return 0
    cat "$report" >&2
    fail "$2"
}
if tools/slurm-submit.sh --wait --poll 1 "$graph" >"$report" 2>&1; then
    cat "$report" >&2
    fail "a graph with a failing job was reported as a success"
fi
checkreport "broken (job [0-9]*): FAILED" "the failed job is not named"
checkreport "after (job [0-9]*): CANCELLED" "the job after the failed one was not cancelled"
checkreport "^2 of 4 jobs did not complete" "the jobs that completed are not told from those that did not"
[ -f "$graph/first" ] && [ -f "$graph/apart" ] || fail "the jobs that do not need the failed one did not run"
[ ! -e "$graph/after" ] || fail "the job after the failed one ran"

echo "-- the 4-piece plan: make -j and Slurm make the same files"
"$vorn" dbgen --plan 4 --out "$work/make" >/dev/null
"$vorn" dbgen --plan 4 --out "$work/slurm" >/dev/null
start=$(date +%s)
make -s -j"$(nproc)" -f "$work/make/plan.mk" >"$work/make.log" 2>&1 || { cat "$work/make.log"; fail "make -j of the plan"; }
echo "make -j: $(($(date +%s) - start)) s"
start=$(date +%s)
tools/slurm-submit.sh --wait --poll 1 "$work/slurm" || fail "the plan did not complete on Slurm"
echo "Slurm: $(($(date +%s) - start)) s"

# Every file the plan wrote, the solved materials too; the plans themselves
# name their own folder, and the Slurm logs are Slurm's.
files() {
    (cd "$1" && find . -type f ! -name plan.mk ! -name plan.jobs ! -path './slurm-logs/*' | sort)
}
[ "$(files "$work/make")" = "$(files "$work/slurm")" ] ||
    fail "make -j and Slurm wrote different files: $(diff <(files "$work/make") <(files "$work/slurm") | tr '\n' ' ')"
compared=0
while read -r file; do
    cmp "$work/make/$file" "$work/slurm/$file" || fail "$file differs between make -j and Slurm"
    compared=$((compared + 1))
done < <(files "$work/make")
for size in 2 3 4; do
    [ -s "$work/make/db$size.idx" ] && [ -s "$work/make/db$size.cpr" ] || fail "the plan wrote no db$size.idx and db$size.cpr"
done
echo "$compared files are the same"
echo "Slurm test passed"

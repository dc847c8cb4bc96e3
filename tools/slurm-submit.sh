#!/usr/bin/env bash
# Submits a job graph (the plan.jobs that `vorn dbgen --plan` writes) to
# Slurm, every job with sbatch and its dependencies as afterok, and can wait
# for the whole graph.
#
#   tools/slurm-submit.sh [options] PLAN [-- SBATCH-OPTIONS...]
#
# PLAN is a plan.jobs file or the folder that holds one. Each of its lines is
# NAME<TAB>DEPENDENCIES<TAB>COMMAND: the dependencies a comma-separated list
# of job names, or "-" for none; the command a shell line. Blank lines and
# lines starting with # are skipped. Jobs are submitted in an order where
# every job comes after the jobs it needs, so each can name their job ids.
# A job whose dependency fails is cancelled by Slurm (--kill-on-invalid-dep).
# Options after "--" go to every sbatch (a partition, memory, CPUs per task).
#
#   --wait          after submitting, wait until every job has ended; the exit
#                   status is 0 only when every job completed
#   --wait-only     submit nothing: wait for the jobs the last submission of
#                   PLAN recorded (after an interrupted --wait, say)
#   --logs DIR      the folder for each job's output NAME.out and the record of
#                   submitted jobs, jobs.tsv (default: slurm-logs beside PLAN)
#   --poll S        seconds between looks at the queue while waiting (10)
#   --dry-run       check the plan and print the sbatch commands in submission
#                   order, with made-up job ids, submitting nothing
#
# Every job of the plan is idempotent and writes its files atomically, so a
# graph that failed or was cancelled is simply submitted again.
set -euo pipefail

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
}

wait=0
waitonly=0
dryrun=0
poll=10
logs=""
plan=""
sbatchoptions=()
while [ $# -gt 0 ]; do
    case "$1" in
    --wait) wait=1 ;;
    --wait-only) waitonly=1 ;;
    --dry-run) dryrun=1 ;;
    --logs) [ $# -ge 2 ] || usage; logs=$2; shift ;;
    --logs=*) logs=${1#--logs=} ;;
    --poll) [ $# -ge 2 ] || usage; poll=$2; shift ;;
    --poll=*) poll=${1#--poll=} ;;
    -h | --help) usage ;;
    --) shift; sbatchoptions=("$@"); break ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) [ -z "$plan" ] || usage; plan=$1 ;;
    esac
    shift
done
[ -n "$plan" ] || usage
[[ "$poll" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "--poll wants a number of seconds, not '$poll'" >&2; exit 2; }
[ -d "$plan" ] && plan=$plan/plan.jobs
[ -f "$plan" ] || { echo "no plan file $plan" >&2; exit 1; }
plan=$(realpath "$plan")
plandir=$(dirname "$plan")
[ -n "$logs" ] || logs=$plandir/slurm-logs

die() {
    echo "$plan: $*" >&2
    exit 1
}

# Reads the plan: names in file order, their dependencies and commands.
declare -a names=()
declare -A deps=() command=() lineof=()
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    line=${line%$'\r'}
    [[ "$line" =~ ^[[:space:]]*$ || "$line" =~ ^[[:space:]]*# ]] && continue
    [[ "$line" == *$'\t'*$'\t'* ]] || die "line $lineno: not NAME<TAB>DEPENDENCIES<TAB>COMMAND"
    name=${line%%$'\t'*}
    rest=${line#*$'\t'}
    dependencies=${rest%%$'\t'*}
    cmd=${rest#*$'\t'}
    [[ "$name" =~ ^[A-Za-z0-9_.+-]+$ ]] || die "line $lineno: job name '$name' is not letters, digits and ._+-"
    [ -z "${lineof[$name]:-}" ] || die "line $lineno: job $name is named again (first on line ${lineof[$name]})"
    [[ "$cmd" =~ [^[:space:]] ]] || die "line $lineno: job $name has no command"
    # Commas and blanks both separate names; "-" or nothing means none.
    dependencies=${dependencies//,/ }
    list=""
    for d in $dependencies; do
        [ "$d" = - ] && continue
        [ "$d" != "$name" ] || die "line $lineno: job $name needs itself"
        list+=" $d"
    done
    names+=("$name")
    deps[$name]=${list# }
    command[$name]=$cmd
    lineof[$name]=$lineno
done <"$plan"
[ ${#names[@]} -gt 0 ] || die "no jobs"
for name in "${names[@]}"; do
    for d in ${deps[$name]}; do
        [ -n "${lineof[$d]:-}" ] || die "line ${lineof[$name]}: job $name needs $d, which the plan does not name"
    done
done

# Submission order: depth first from each job in file order, a job after all
# it needs; a job met again while its own needs are being placed closes a cycle.
declare -a order=()
declare -A mark=()
place() {
    local job=$1 d
    case "${mark[$job]:-}" in
    done) return 0 ;;
    open) die "the jobs form a cycle through $job (line ${lineof[$job]})" ;;
    esac
    mark[$job]=open
    for d in ${deps[$job]}; do
        place "$d"
    done
    mark[$job]=done
    order+=("$job")
}
for name in "${names[@]}"; do
    place "$name"
done

# Waits for the jobs of the record FILE (NAME<TAB>ID lines) to end, showing
# how many have ended, the rate and the time left; 0 when all completed.
waitfor() {
    local record=$1 n id total start now elapsed ended ok left rate state
    local -a jobnames=() jobids=()
    local -A final=() seen=()
    while IFS=$'\t' read -r n id; do
        jobnames+=("$n")
        jobids+=("$id")
    done <"$record"
    total=${#jobids[@]}
    start=$(date +%s)
    local ids
    ids=$(IFS=,; echo "${jobids[*]}")
    local tty=0
    [ -t 2 ] && tty=1
    local last="" unreachable=""
    while :; do
        local -A live=()
        local out
        if ! out=$(squeue -h -t all -j "$ids" -o '%i|%T' 2>&1); then
            # The controller may be restarting: no job is judged on this
            # look, and the next one tries again, for up to ten minutes.
            if [ -z "$unreachable" ]; then
                unreachable=$(date +%s)
                echo "squeue failed, trying again: $out" >&2
            fi
            if [ $(($(date +%s) - unreachable)) -gt 600 ]; then
                echo "squeue has failed for ten minutes: $out" >&2
                echo "the jobs may go on; wait again with $0 --wait-only $plan --logs $logs" >&2
                return 1
            fi
            sleep "$poll"
            continue
        fi
        unreachable=""
        while IFS='|' read -r id state; do
            [ -n "$id" ] && live[$id]=$state
        done <<<"$out"
        ended=0 ok=0
        local running=0 pending=0 i
        for ((i = 0; i < total; i++)); do
            id=${jobids[$i]}
            if [ -n "${final[$id]:-}" ]; then
                :
            elif [ -n "${live[$id]:-}" ]; then
                seen[$id]=1
                case "${live[$id]}" in
                COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | PREEMPTED | BOOT_FAIL | DEADLINE | OUT_OF_MEMORY)
                    final[$id]=${live[$id]} ;;
                RUNNING | COMPLETING | CONFIGURING) running=$((running + 1)) ;;
                *) pending=$((pending + 1)) ;;
                esac
            elif [ -n "${seen[$id]:-}" ] || [ "$(($(date +%s) - start))" -gt 60 ]; then
                # Gone from the queue before its end was seen: the accounting
                # database may know, when the cluster keeps one.
                state=$(sacct -n -X -P -j "$id" -o State 2>/dev/null | head -n1 | cut -d' ' -f1 || true)
                final[$id]=${state:-VANISHED}
            else
                pending=$((pending + 1))
            fi
            if [ -n "${final[$id]:-}" ]; then
                ended=$((ended + 1))
                [ "${final[$id]}" = COMPLETED ] && ok=$((ok + 1))
            fi
        done
        now=$(date +%s)
        elapsed=$((now - start))
        left="?"
        if [ "$ended" -gt 0 ] && [ "$ended" -lt "$total" ]; then
            left=$(((total - ended) * elapsed / ended))s
        elif [ "$ended" -eq "$total" ]; then
            left=0s
        fi
        rate=$((elapsed > 0 ? ended * 600 / elapsed : 0))
        rate=$((rate / 10)).$((rate % 10))
        local width=30 filled bar
        filled=$((ended * width / total))
        bar=$(printf '%*s' "$filled" '' | tr ' ' '#')$(printf '%*s' $((width - filled)) '' | tr ' ' '.')
        local status
        status=$(printf '[%s] %d/%d jobs ended (%d failed), %d running, %d waiting, %ds, %s jobs/min, %s left' \
            "$bar" "$ended" "$total" $((ended - ok)) "$running" "$pending" "$elapsed" "$rate" "$left")
        if [ "$tty" = 1 ]; then
            printf '\r%s\033[K' "$status" >&2
        elif [ "$ended $ok $running $pending" != "$last" ]; then
            # Without a terminal, a line only when something changed.
            echo "$status" >&2
            last="$ended $ok $running $pending"
        fi
        [ "$ended" -eq "$total" ] && break
        sleep "$poll"
    done
    [ "$tty" = 1 ] && echo >&2
    if [ "$ok" -eq "$total" ]; then
        echo "all $total jobs completed"
        return 0
    fi
    echo "$((total - ok)) of $total jobs did not complete:" >&2
    for ((i = 0; i < total; i++)); do
        id=${jobids[$i]}
        [ "${final[$id]}" = COMPLETED ] && continue
        echo "  ${jobnames[$i]} (job $id): ${final[$id]}, output in $logs/${jobnames[$i]}.out" >&2
    done
    return 1
}

if [ "$waitonly" = 1 ]; then
    [ -f "$logs/jobs.tsv" ] || { echo "no submission recorded in $logs/jobs.tsv" >&2; exit 1; }
    waitfor "$logs/jobs.tsv"
    exit
fi

if [ "$dryrun" = 0 ]; then
    command -v sbatch >/dev/null || { echo "sbatch is not installed (Debian package slurm-client)" >&2; exit 1; }
    mkdir -p "$logs"
fi

declare -A jobid=()
submitted=()
cancelsubmitted() {
    if [ ${#submitted[@]} -gt 0 ]; then
        echo "cancelling the ${#submitted[@]} jobs submitted so far" >&2
        scancel "${submitted[@]}" || true
    fi
}
count=0
for name in "${order[@]}"; do
    args=(--parsable --job-name="$name" --output="$logs/$name.out" --chdir="$plandir")
    if [ -n "${deps[$name]}" ]; then
        dependency=afterok
        for d in ${deps[$name]}; do
            dependency+=":${jobid[$d]}"
        done
        args+=(--dependency="$dependency" --kill-on-invalid-dep=yes)
    fi
    args+=("${sbatchoptions[@]}" --wrap="${command[$name]}")
    count=$((count + 1))
    if [ "$dryrun" = 1 ]; then
        jobid[$name]=$count
        printf 'sbatch'
        printf ' %q' "${args[@]}"
        printf '\n'
        continue
    fi
    if ! out=$(sbatch "${args[@]}" 2>&1); then
        echo "sbatch refused job $name: $out" >&2
        cancelsubmitted
        exit 1
    fi
    # --parsable prints ID or ID;CLUSTER.
    id=${out%%;*}
    id=$(printf '%s' "$id" | tail -n1)
    [[ "$id" =~ ^[0-9]+$ ]] || { echo "sbatch gave no job id for $name: $out" >&2; cancelsubmitted; exit 1; }
    jobid[$name]=$id
    submitted+=("$id")
done
[ "$dryrun" = 1 ] && exit 0

record=$logs/jobs.tsv
: >"$record.tmp"
for name in "${order[@]}"; do
    printf '%s\t%s\n' "$name" "${jobid[$name]}" >>"$record.tmp"
done
mv "$record.tmp" "$record"
echo "submitted ${#order[@]} jobs (${submitted[0]} to ${submitted[-1]}); record in $record"
[ "$wait" = 1 ] || exit 0
trap 'echo; echo "stopped waiting; the jobs go on: $0 --wait-only $plan${logs:+ --logs $logs}" >&2; exit 130' INT
waitfor "$record"

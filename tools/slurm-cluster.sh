#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for testing the job graph's
# submission on a real scheduler. Everything it makes lives in DIR: the
# slurm.conf, a munge key made for it, the controller's state, the node's
# spool, logs and the daemons' process ids.
#
#   tools/slurm-cluster.sh start DIR   make DIR, start munged, slurmctld and
#                                      slurmd, wait until the node is idle
#   tools/slurm-cluster.sh stop DIR    cancel the cluster's jobs, stop the
#                                      daemons started by "start DIR"
#   tools/slurm-cluster.sh env DIR     print the line that points the Slurm
#                                      commands at this cluster
#
# The daemons run as root (SlurmUser=root), with proctrack/linuxproc and
# task/none, so that neither systemd nor cgroups are needed. Their ports are
# free ones chosen at start, so that several clusters (several test runs) can
# live on one machine at once. Clients reach the cluster through
# SLURM_CONF=DIR/slurm.conf. Needs the Debian packages slurmctld, slurmd,
# slurm-client and munge (tools/slurm-test.sh installs them).
set -euo pipefail

usage() {
    echo "usage: $0 start|stop|env DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$2

# A port in the unprivileged range that nothing on this machine listens on.
freeport() {
    local port tries=0
    while [ $tries -lt 200 ]; do
        port=$((20000 + RANDOM % 40000))
        tries=$((tries + 1))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "no free port found" >&2
    return 1
}

# Stops the process whose id is in FILE when it is still the program NAME
# (a stale file never kills an unrelated process that reused the id).
stopdaemon() {
    local file=$1 name=$2 pid i
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    rm -f "$file"
    [[ "$pid" =~ ^[0-9]+$ ]] || return 0
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    echo "$name ($pid) did not stop; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
}

case "$action" in
env)
    echo "export SLURM_CONF=$(realpath "$dir")/slurm.conf"
    ;;

stop)
    [ -d "$dir" ] || exit 0
    dir=$(realpath "$dir")
    export SLURM_CONF=$dir/slurm.conf
    # Jobs still running would leave their step daemons behind.
    if [ -f "$dir/pids/slurmctld" ] && [ -f "$SLURM_CONF" ]; then
        timeout 10 scancel --quiet --full --user="$(id -un)" 2>/dev/null || true
        for _ in $(seq 1 25); do
            [ -z "$(timeout 5 squeue -h -o %i 2>/dev/null)" ] && break
            sleep 0.2
        done
    fi
    stopdaemon "$dir/pids/slurmd" slurmd
    stopdaemon "$dir/pids/slurmctld" slurmctld
    stopdaemon "$dir/pids/munged" munged
    ;;

start)
    for program in munged mungekey slurmctld slurmd sinfo; do
        command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
    done
    [ "$(id -u)" -eq 0 ] || { echo "the test cluster runs its daemons as root" >&2; exit 1; }
    dir=$(realpath -m "$dir")
    # The daemons' sockets live in DIR, and a socket's path has at most 107
    # bytes: munge's, and slurmd's for each job step (NODE_JOB.STEP).
    if [ ${#dir} -gt 64 ]; then
        echo "$dir is too long for the daemons' sockets: at most 64 characters" >&2
        exit 1
    fi
    mkdir -p "$dir"
    if [ -f "$dir/pids/slurmctld" ]; then
        echo "$dir already holds a running cluster (stop it first)" >&2
        exit 1
    fi
    mkdir -p "$dir"/{munge,state,spool,log,pids}
    chmod 700 "$dir/munge"

    mungekey --create --force --keyfile="$dir/munge/munge.key"
    chmod 400 "$dir/munge/munge.key"
    # --force: the test folder may lie below a world-writable one such as /tmp.
    # Each daemon in a session of its own, so that an interrupt meant for the
    # caller does not end it behind "stop"'s back.
    setsid munged --foreground --force --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
        --pid-file="$dir/munge/munged.pid" --log-file="$dir/log/munged.log" --seed-file="$dir/munge/munged.seed" \
        </dev/null >>"$dir/log/munged.out" 2>&1 &
    echo $! >"$dir/pids/munged"
    for _ in $(seq 1 50); do
        [ -S "$dir/munge/munge.socket" ] && break
        sleep 0.1
    done
    [ -S "$dir/munge/munge.socket" ] || { echo "munged did not start:" >&2; cat "$dir/log/munged.out" "$dir/log/munged.log" >&2 || true; exit 1; }

    host=$(hostname -s)
    # The node as slurmd sees it; a little memory is held back so that the
    # node is never drained for having less than it claims.
    cpus=$(slurmd -C 2>/dev/null | sed -n 's/.*CPUs=\([0-9]*\).*/\1/p' | head -n1)
    [ -n "$cpus" ] || cpus=$(nproc)
    memory=$(( $(awk '/^MemTotal:/ {print $2}' /proc/meminfo) / 1024 * 9 / 10 ))
    ctldport=$(freeport)
    slurmdport=$(freeport)
    while [ "$slurmdport" = "$ctldport" ]; do slurmdport=$(freeport); done
    # Cluster names are at most a few words of lower case; one per folder.
    cluster="vorn$(printf '%s' "$dir" | cksum | cut -d' ' -f1 | cut -c1-8)"

    cat >"$dir/slurm.conf.tmp" <<EOF
# A one-node test cluster made by tools/slurm-cluster.sh.
ClusterName=$cluster
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctldport
SlurmdPort=$slurmdport
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/state/slurmctld.pid
SlurmdPidFile=$dir/spool/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
ReturnToService=2
MinJobAge=600
MailProg=/bin/true
# A job whose dependencies have ended starts within a second, not at the
# scheduler's next pass: the test's graphs are chains of short jobs.
SchedulerParameters=sched_interval=1
SlurmctldTimeout=30
SlurmdTimeout=60
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
    mv "$dir/slurm.conf.tmp" "$dir/slurm.conf"
    export SLURM_CONF=$dir/slurm.conf

    # -i: a fresh state folder has no state to recover.
    setsid slurmctld -D -i -f "$SLURM_CONF" </dev/null >>"$dir/log/slurmctld.out" 2>&1 &
    echo $! >"$dir/pids/slurmctld"
    setsid slurmd -D -N "$host" -f "$SLURM_CONF" </dev/null >>"$dir/log/slurmd.out" 2>&1 &
    echo $! >"$dir/pids/slurmd"

    state=""
    for _ in $(seq 1 100); do
        state=$(timeout 5 sinfo -h -n "$host" -o %T 2>/dev/null || true)
        [ "$state" = idle ] && break
        for d in slurmctld slurmd munged; do
            if ! kill -0 "$(cat "$dir/pids/$d")" 2>/dev/null; then
                echo "$d stopped while the cluster was starting:" >&2
                tail -n 20 "$dir/log/$d.out" "$dir/log/$d.log" >&2 2>/dev/null || true
                "$0" stop "$dir"
                exit 1
            fi
        done
        sleep 0.2
    done
    if [ "$state" != idle ]; then
        echo "the node did not become idle within 20 s (state: ${state:-none}):" >&2
        tail -n 20 "$dir/log/slurmctld.log" "$dir/log/slurmd.log" >&2 2>/dev/null || true
        "$0" stop "$dir"
        exit 1
    fi
    echo "cluster $cluster: node $host idle with $cpus CPUs; export SLURM_CONF=$SLURM_CONF"
    ;;

*)
    usage
    ;;
esac

// A pool of forked worker processes, each with a pipe down for job lines
// and a pipe up for answer lines. A worker runs a body of the caller's: it
// reads its jobs from one descriptor and writes its answers to the other;
// one that is handed its work when it starts writes answers only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vorn::cli {

struct worker {
    pid_t pid = -1;    // -1 once it has ended or never started
    int request = -1;  // the parent writes job lines here
    int reply = -1;    // and reads the answer lines here
    bool busy = false;  // answers are awaited from it
    std::string pending;  // answer bytes read, not yet a whole line
};

using workerpool = std::vector<worker>;

// What a worker process runs: job lines from `in`, answer lines to `out`;
// what it returns is the process's exit status.
using workerbody = std::function<int(int in, int out)>;

// Forks a worker that runs the body and ends. The caller's buffered output
// is written first, so that the worker does not write it again.
bool startworker(worker& w, const workerbody& body);

// Sends one job line, its newline included; the worker is busy from then on.
bool sendline(worker& w, const std::string& line);

// What came from a worker: an answer line (without its newline), or the end
// of its answers, when its pipe closed (it ended or failed).
struct workerevent {
    size_t index = 0;  // the worker's place in the pool
    bool ended = false;
    std::string line;
};

// The workers answers are awaited from.
size_t busyworkers(const workerpool& pool);

// Waits up to `milliseconds` for the busy workers and reads what they sent:
// each whole answer line and each end is an event, in the pool's order. An
// ended worker stays as it is until it is reaped. False when waiting failed
// for another reason than a signal.
bool waitanswers(workerpool& pool, int milliseconds, std::vector<workerevent>& events);

// Closes the pipes of a worker that ended and collects it; its wait status.
int reapworker(worker& w);

// Ends a worker: its job pipe is closed and it is told to end (a worker
// also holds the job pipes of those started before it, so a closed pipe
// alone ends none of them), then it is collected; its wait status.
int stopworker(worker& w);

// Ends every worker of the pool that is still there.
void stopworkers(workerpool& pool);

}  // namespace vorn::cli

// A pool of forked worker processes that speak in lines: each worker has a
// pipe down for job lines and a pipe up for answer lines, and answers its
// jobs one line each, in the order they were sent. A worker may instead be
// handed its work when it starts and be told how many answers to expect.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vorn::cli {

struct worker {
    pid_t pid = -1;       // -1 once it has been collected, or never started
    int request = -1;     // the parent writes job lines here
    int reply = -1;       // and reads the answer lines here
    size_t awaited = 0;   // answers still to come
    int status = 0;       // its wait status once collected
    std::string pending;  // answer bytes read, not yet a whole line
};

using workerpool = std::vector<worker>;

// What worker `index` of a pool runs in its own process: job lines from
// `in`, answer lines to `out`; what it returns is the process's exit status.
using workerbody = std::function<int(size_t index, int in, int out)>;

// Starts up to `count` workers that run the body, each awaited for
// `answers` answers from the start; the number started (the pool holds
// `count`, those that could not be started never answer). The caller's
// buffered output is written first, so that no worker writes it again.
size_t startworkers(workerpool& pool, size_t count, const workerbody& body, size_t answers = 0);

// Sends one job line (without its newline); its answer is awaited from then
// on. False when the worker is not there to take it.
bool sendjob(worker& w, const std::string& line);

// Whether a worker is there and owes no answer.
bool idle(const worker& w);

// The workers answers are awaited from.
size_t busyworkers(const workerpool& pool);

// What came from a worker: an answer line (without its newline), or the end
// of its answers when its pipe closed (it ended or failed; it is collected
// then, its wait status in the worker).
struct workerevent {
    size_t index = 0;  // the worker's place in the pool
    bool ended = false;
    std::string line;
};

// Waits up to `milliseconds` (-1: as long as it takes) for the workers
// answers are awaited from and reads what they sent: each whole answer line
// and each end is an event, in the pool's order and each worker's lines in
// the order they came. False when waiting failed for another reason than a
// signal.
bool waitanswers(workerpool& pool, int milliseconds, std::vector<workerevent>& events);

// Collects a worker that has ended or is about to (it owes no answer): its
// pipes are closed and its wait status kept.
void collectworker(worker& w);

// Ends a worker: its job pipe is closed and it is told to end (a worker
// also holds the job pipes of those started before it, so a closed pipe
// alone ends none of them), then it is collected.
void stopworker(worker& w);

// Ends every worker of the pool that is still there.
void stopworkers(workerpool& pool);

// The other end, inside a worker: reads job lines from `in` and writes the
// answer of each, until the jobs end or an answer cannot be written.
void answerjobs(int in, int out, const std::function<std::string(const std::string& job)>& answer);

}  // namespace vorn::cli

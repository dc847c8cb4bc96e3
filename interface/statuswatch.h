// For a host linked with the engine (the vorn command, its server): a
// function told every status line the search writes, on the search's
// thread, so that another thread never reads the status text while the
// search writes it.
#pragma once

namespace vorn {

using statuswatcher = void (*)(const char* text, void* context);

// Installs the watcher (null: none). Set it while no search runs.
void watchstatus(statuswatcher watcher, void* context);

}  // namespace vorn

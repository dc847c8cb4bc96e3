// The status watcher of a linked host.
#include "interface/statuswatch.h"

#include "search/searchstate.h"

namespace vorn {

void watchstatus(statuswatcher watcher, void* context) {
    engine.hooks.listener = watcher;
    engine.hooks.listenercontext = context;
}

}  // namespace vorn

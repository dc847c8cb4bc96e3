// The status watcher of a linked host.
#include "interface/statuswatch.h"

#include "search/searchstate.h"

namespace vorn {

void watchstatus(statuswatcher watcher, void* context) {
    sharedsearch.hooks.listener = watcher;
    sharedsearch.hooks.listenercontext = context;
}

}  // namespace vorn

// The status watcher of a linked host.
#include "interface/statuswatch.h"

#include "search/searchstate.h"

namespace vorn {

void watchstatus(statuswatcher watcher, void* context) {
    setstatuslistener(watcher, context);
}

}  // namespace vorn

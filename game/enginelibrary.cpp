// An engine library loaded from outside.
#include "game/enginelibrary.h"

namespace vorn {
namespace {

// Opens an engine library, looks up its four exports by name and checks the required ones before
// handing the record over. The typed pointers come from casts that nothing checks against the
// library, so each name must be paired with its own function type.
template <typename function>
function exported(platform::libraryhandle library, const char* name) {
    return reinterpret_cast<function>(platform::librarysymbol(library, name));
}

// The first export of needed that the library lacks; null when it has them all.
const char* missingexport(const enginelibrary& engine, unsigned needed) {
    // Only exports whose bit is set in needed are tested: with needed 5, a library without analyze
    // is refused, while a missing bookgen just stays null.
    if ((needed & EXPORT_GETMOVE) && engine.getmove == nullptr) return "getmove";
    if ((needed & EXPORT_ENGINECOMMAND) && engine.enginecommand == nullptr) return "enginecommand";
    if ((needed & EXPORT_ANALYZE) && engine.analyze == nullptr) return "analyze";
    if ((needed & EXPORT_BOOKGEN) && engine.bookgen == nullptr) return "bookgen";
    return nullptr;
}

}  // namespace

bool loadengine(const std::string& path, unsigned needed, enginelibrary& engine, std::string& error) {
    engine = enginelibrary{};
    engine.handle = platform::openlibrary(path, error);
    if (engine.handle == nullptr) return false;
    engine.getmove = exported<getmovefunction>(engine.handle, "getmove");
    engine.enginecommand = exported<enginecommandfunction>(engine.handle, "enginecommand");
    engine.analyze = exported<analyzefunction>(engine.handle, "analyze");
    engine.bookgen = exported<bookgenfunction>(engine.handle, "bookgen");
    if (const char* missing = missingexport(engine, needed)) {
        error = path + " exports no " + missing;
        unloadengine(engine);
        return false;
    }
    return true;
}

void unloadengine(enginelibrary& engine) {
    // The handle must be closed before the record is cleared, since clearing loses it.
    platform::closelibrary(engine.handle);
    engine = enginelibrary{};
}

}  // namespace vorn

// Paths the job plans write into their commands.
#include "cli/paths.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace vorn::cli {

std::string absolutepath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path p = std::filesystem::absolute(path, error);
    // The normal form is worked out on the text alone: a/../b becomes b without a look at the
    // disk, so the path need not exist and symbolic links stay unresolved.
    return error ? path : p.lexically_normal().string();
}

std::string programpath() {
    std::error_code error;
    const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return p.string();
    return platform::joinpath(platform::libraryfolder(), "vorn");
}

}  // namespace vorn::cli

// The files of the page (and the openings list), built into the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorn::serve {

struct webfile {
    const char* name;  // the path it is served at, such as "/index.html"
    const unsigned char* data;
    size_t size;
};

extern const webfile WEBFILES[];
extern const size_t WEBFILECOUNT;

// The built-in file of that path, or null.
const webfile* findwebfile(std::string_view name);

// The file's bytes as text.
inline std::string_view filetext(const webfile& f) { return {reinterpret_cast<const char*>(f.data), f.size}; }

}  // namespace vorn::serve

// The settings store on Windows: the registry key
// HKEY_CURRENT_USER\Software\Quellwright\Vorn, numbers as REG_DWORD of 4 bytes,
// texts as REG_SZ with their terminator.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vorn::platform {

namespace {

// Loads and stores a list of named settings as values of one registry key of the current user.
// Reading and writing both go through openkey, which creates the key when it is missing, and both
// close it before they return. readsettings marks what it found through each entry's present flag
// and collects notes on unusable values; writesettings reports a single problem.
constexpr char SETTINGSKEY[] = "Software\\Quellwright\\Vorn";
constexpr char KEYCLASS[] = "TH_Key";
constexpr DWORD TEXTVALUEMAX = 256;  // bytes, the terminator included

// The disposition tells the caller whether the key was there before or has just been created. On
// success the caller owns the key and must close it.
LONG openkey(HKEY& key, DWORD& disposition) {
    char keyclass[sizeof KEYCLASS];
    // The class parameter of RegCreateKeyExA is a non-const char pointer, so it gets a writable
    // copy.
    std::memcpy(keyclass, KEYCLASS, sizeof KEYCLASS);
    return RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGSKEY, 0, keyclass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition);
}

std::string registryerror(const char* what, LONG code) {
    char text[160];
    std::snprintf(text, sizeof text, "%s HKEY_CURRENT_USER\\%s failed with error %ld", what, SETTINGSKEY,
                  static_cast<long>(code));
    return text;
}

}  // namespace

std::string settingslocation() { return std::string("HKEY_CURRENT_USER\\") + SETTINGSKEY; }

storestate readsettings(std::vector<storedvalue>& values, std::vector<std::string>& notes) {
    // Cleared first, so that no early return leaves a flag from a previous read. The text or
    // number of an entry that is not found keeps what the caller put there.
    for (storedvalue& v : values) v.present = false;
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG opened = openkey(key, disposition);
    if (opened != ERROR_SUCCESS) {
        notes.push_back(registryerror("opening", opened));
        return storestate::failed;
    }
    // A key created just now holds no values, so there is nothing to query.
    if (disposition == REG_CREATED_NEW_KEY) {
        RegCloseKey(key);
        return storestate::created;
    }
    for (storedvalue& v : values) {
        DWORD type = 0;
        if (v.istext) {
            // One byte more than the query may fill, which leaves room for a terminator after a
            // full 256 bytes.
            char text[TEXTVALUEMAX + 1] = {};
            DWORD size = TEXTVALUEMAX;
            const LONG r = RegQueryValueExA(key, v.name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
            if (r == ERROR_SUCCESS && type == REG_SZ) {
                // On success size is the number of bytes stored: "abc" without its zero gives 3,
                // and the zero goes to text[3].
                text[size < TEXTVALUEMAX ? size : TEXTVALUEMAX] = '\0';  // the stored text need not end in zero
                v.text = text;
                v.present = true;
            } else if (r == ERROR_MORE_DATA) {
                // Only an overlong text is noted; a missing value or one of another type just
                // stays not present.
                notes.push_back("the registry value " + v.name + " is longer than 256 bytes");
            }
        } else {
            DWORD number = 0;
            DWORD size = sizeof number;
            const LONG r =
                RegQueryValueExA(key, v.name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
            // Four bytes of a number; four bytes of text are not one.
            const bool numeric = type == REG_DWORD || type == REG_BINARY;
            if (r == ERROR_SUCCESS && size == sizeof number && numeric) {
                // Keeps the bit pattern, so negative numbers survive the unsigned registry type:
                // 0xFFFFFFFF reads as -1, which writesettings stores as 0xFFFFFFFF again.
                v.number = static_cast<int32_t>(number);
                v.present = true;
            } else if (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
                notes.push_back("the registry value " + v.name + " is not a 4-byte number");
            }
        }
    }
    RegCloseKey(key);
    return storestate::existed;
}

bool writesettings(const std::vector<storedvalue>& values, std::string& problem) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG opened = openkey(key, disposition);
    if (opened != ERROR_SUCCESS) {
        problem = registryerror("opening", opened);
        return false;
    }
    bool ok = true;
    for (const storedvalue& v : values) {
        LONG r;
        if (v.istext) {
            r = RegSetValueExA(key, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                               static_cast<DWORD>(v.text.size() + 1));
        } else {
            const DWORD number = static_cast<DWORD>(v.number);
            r = RegSetValueExA(key, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof number);
        }
        // The first failure is the one reported. The loop goes on, so one value that cannot be
        // written does not keep the later ones from being stored.
        if (r != ERROR_SUCCESS && ok) {
            problem = registryerror(("writing " + v.name + " to").c_str(), r);
            ok = false;
        }
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace vorn::platform

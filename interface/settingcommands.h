// The commands that read and change the user settings.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// "set NAME VALUE": value is the third word, rest everything after the one
// separator that follows the name (a text setting takes all of it, spaces
// included). An unknown name, a value that is not a number or one the row
// refuses leaves the setting as it was, with a reply that says why, and
// returns 0; otherwise the command's result as the row's effect gives it,
// the setting stored.
int setcommand(std::string_view name, std::string_view rest, std::string_view value, char* reply);

// "get NAME": the setting's value; an unknown name is refused as by set.
int getcommand(std::string_view name, char* reply);

// A setting for this run of the program only: checked as set checks it,
// put in place, never stored, its effect left to the initialisation that
// follows. False, with the reason, when set would refuse it.
bool overridesetting(std::string_view name, std::string_view value, std::string& problem);

}  // namespace vorn

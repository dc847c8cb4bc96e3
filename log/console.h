// The engine's console messages ("initvorn with dir ...", "reading block
// N", the book's and the table's reports). A host reads them on standard
// output, where they go unless told otherwise; the vorn command sends them
// to standard error or hides them, so that its standard output carries
// only each command's answer.
#pragma once

namespace vorn {

enum class consoletarget { standardoutput, standarderror, hidden };

// Where the console messages go: standard output until changed.
void setconsoletarget(consoletarget target);
consoletarget currentconsoletarget();
// Back to standard output.
void resetconsole();

// Writes the text as it is (the messages start their own lines), then
// flushes.
void consolewrite(const char* text);
// The same with a printf format, checked as the C99 printf's (what the C++
// library's printf is on every platform the engine builds for).
void consoleprintf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace vorn

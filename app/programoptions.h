#pragma once
// The options the program takes, for its help text and the check for mistyped options.

namespace cCore {
struct cOptionInfo;
}  // namespace cCore

// The table, in the order the help lists it; count is its length.
const cCore::cOptionInfo* GetProgramOptions(int& count);
// Writes "usage: kelgrin [/option [value]]..." and a line per option to standard output.
void PrintProgramHelp();

#pragma once
// Command-line options beyond the plain lookup (ccore/ccore.h): values kept as typed, numbers in a
// range, the help words and the check for names a program does not take.

class cFixedString;

namespace cCore {

// GetOption, but the value keeps its case as typed: for options that name a file or folder.
bool GetOptionAsTyped(const char* name, cFixedString* value);
// GetOptionAsTyped for an option that names a file or folder: a relative path is taken from the
// folder current when the program started (Init makes the program's folder current after).
bool GetOptionPath(const char* name, cFixedString* value);

enum eOptionValue : int { OPTION_ABSENT = 0, OPTION_SET = 1, OPTION_INVALID = 2 };
// The option's value as a whole number from minimum to maximum, into value when set. A value of
// another form is logged as an error with the option's name and the range, and value is left alone.
eOptionValue GetOptionInt(const char* name, int minimum, int maximum, int* value);
// The same for a number with a fraction ("0.5", "1e-2").
eOptionValue GetOptionFloat(const char* name, float minimum, float maximum, float* value);

// One option a program takes: its name, its value's description (null for none) and one line of text.
struct cOptionInfo {
    const char* sName;
    const char* sValue;
    const char* sText;
};
// True when the line holds "--help", "-h" or "/?" as a word of its own (outside quotes).
bool IsHelpRequested(const char* line);
// Logs a warning for each option of the line (a '/' where an option can start, in its first 255
// characters) whose name is not in the table, in any case; returns how many there were. The value
// that follows an option of the table taking one is that option's, whatever its first character.
int WarnUnknownOptions(const char* line, const cOptionInfo* options, int count);

}  // namespace cCore

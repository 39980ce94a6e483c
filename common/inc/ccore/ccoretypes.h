#pragma once
// The core's type accessors in registration order: parents before children. Start-up runs the list
// before anything reads a file, so every core class can be made from its id.

class cType;

using cTypeAccessor = cType* (*)();

// The list and its length.
const cTypeAccessor* cCoreTypeAccessors(int& count);
// Runs every accessor of the list in order; true when each gave its record.
bool cCoreRegisterTypes();

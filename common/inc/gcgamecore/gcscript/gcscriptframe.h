#pragma once
// The call frame of one script run, built by the caller: the flow flags that return and break
// actions set, the result, four parameters, scratch values and objects, and two enumeration-entry
// parameters. Copies copy every field; handlers run a message's script on a copy of the caller's.
//
// Bit-stream form: the four parameters as short-form floats, then the two entries (the
// enumeration's network id and the item); reading starts from a new frame, so flags, result,
// temporaries and objects are not carried.

#include <cstdint>

#include "gcgamecore/gcscript/gcenumerationentryref.h"

class cBase;
class cBitStreamReader;
class cBitStreamWriter;

class gcScriptFrame {
public:
    // nFlags bits: a return action ran; a break action ran.
    static constexpr uint32_t RETURN = 1;
    static constexpr uint32_t BREAK = 2;
    static constexpr int MAX_PARAMS = 4;
    static constexpr int MAX_TEMPS = 16;
    static constexpr int MAX_TEMP_OBJECTS = 6;
    static constexpr int MAX_ENUM_ENTRIES = 2;

    // Param1 to Param4; everything else 0, null or empty.
    explicit gcScriptFrame(float p1 = 0.0f, float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f)
        : fParams{p1, p2, p3, p4} {}

    bool IsReturn() const { return (nFlags & RETURN) != 0; }
    bool IsBreak() const { return (nFlags & BREAK) != 0; }
    bool IsReturnOrBreak() const { return (nFlags & (RETURN | BREAK)) != 0; }
    // Clears RETURN and BREAK only.
    void ClearFlow() { nFlags &= ~(RETURN | BREAK); }

    // False when the stream overflowed.
    bool Transfer(cBitStreamWriter& writer) const;
    // Resets the frame to a new one, then reads the parameters and entries. Entries name only
    // networked enumerations.
    void ReadBits(cBitStreamReader& reader);

    uint32_t nFlags = 0;
    float fReturn = 0.0f;
    float fParams[MAX_PARAMS];
    float fTemps[MAX_TEMPS] = {};
    // The object of the innermost for-each loop.
    cBase* pIterator = nullptr;
    cBase* pTempObjects[MAX_TEMP_OBJECTS] = {};
    gcEnumerationEntryRef EnumEntries[MAX_ENUM_ENTRIES];
};

#pragma once
// The selection of a desired string: a kind of the generic shape (gcDesiredObjectHelper: 0 none,
// 1-4 the initiator and participants, 5 the iterator, 6 temporary object 1, 7 the fixed string,
// 8-12 temporary objects 2-6) and a fixed string reference. A string table selected from a slot
// gives its string at the offset; a string in a slot is taken as it is.
//
// A plain record, used by value. Its record is a version-1 block: the kind (u32), then the string
// reference.

#include <cstdint>

#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class cReadBlock;
class cWriteBlock;

class gcDesiredStringHelper {
public:
    static constexpr uint32_t VERSION = 1;
    // Characters a reference's text takes at most.
    static constexpr int TEXT_CAPACITY = 4096;

    // The string of the kind in the innermost script context, offset places on for a fixed string
    // or a table; null with no script running (never reported), else with bReport
    // "Action/Evaluation: Selects invalid string." when there is none.
    gcString* Resolve(int offset, bool bReport) const;
    // For the fixed string: the reference's text when it resolves, else its table's name;
    // "???" for other kinds.
    void Describe(cTextWriter& text) const;

#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
    // False when the block failed.
    bool Read(cReadBlock& block);

    int32_t m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    gcStringRef m_String;
};

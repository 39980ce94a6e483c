#pragma once
// One game text of a string table: a wide text with its terminating 0 and the string's handle
// (its slot index and a serial), which references to it compare.

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/chandlepair.h"

class gcString : public cBase {
public:
    static constexpr uint32_t VERSION = 4;
    // Characters a name holds at most.
    static constexpr int MAX_NAME = 79;

    // "gcString", "String", id 135, parent cBase.
    static cType* Type();

    explicit gcString(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 3 (8-bit characters, widened) and 4; the text is always terminated afterwards.
    bool Read(cFile& file, cMemPool* pool) override;
#if !defined(KG_FINAL)
    // The text narrowed to its low bytes, at most MAX_NAME characters; empty for no text.
    void GetName(char* out, int size) const override;
#endif
    void CopyFrom(const cBase* source) override;

    // Copies a non-empty text with its terminator; an empty or null text leaves no text.
    void SetText(const char16_t* text);
    // The text, or an empty text when there is none.
    const char16_t* GetText() const;
    bool HasText() const { return m_Text.GetSize() > 0; }

    cHandlePair<gcString> m_Handle;

private:
    struct Record;
    // Version 3: a count of 8-bit characters, each widened.
    void ReadNarrowText(cReadBlock& block);
    // A stored text may lack its terminator.
    void Terminate();

    cArray<char16_t> m_Text;
};

#pragma once
// A named script of a state machine that the machine's handlers call.
//
// Type "gcStateFunction", "State Function", id 200, parent cNamed. Its record is a version-1 block
// (1 only): the cNamed part, the id, the event's record.

#include <cstdint>

#include "ccore/cnamed.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcstateref.h"

class gcStateFunction : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStateFunction(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cNamed part, then the event's script.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Name, event and id.
    void CopyFrom(const cBase* source) override;

    gcEvent& GetEvent() { return m_event; }
    const gcEvent& GetEvent() const { return m_event; }

    gcStateFunctionId m_nId;
    // The function's script; owned, no name.
    gcEvent m_event{this};

private:
    struct Record;
};

#pragma once
// A named script stored as a game-data object of its own: the call-function action raises its
// event with a new frame of the call's four values. The game owns the group.
//
// Type "gcFunction", "Function", id 116, parent cObject, folder "Functions", extension "fn",
// flags 5; its group gcFunctionGroup (id 117). The record is a version-1 block (1 only): the
// cObject part, then the event's record.

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcFunction : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Functions";
    static constexpr const char* TYPE_EXTENSION = "fn";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit gcFunction(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, then the event's script.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part and the event.
    void CopyFrom(const cBase* source) override;

    gcEvent& GetEvent() { return m_event; }
    const gcEvent& GetEvent() const { return m_event; }

    // The function's script; owned, no name.
    gcEvent m_event{this};

private:
    struct Record;
};

cGROUP_CLASS(gcFunctionGroup, gcFunction, 117);

#pragma once
// A handler of the whole machine: it applies in every state, or only in listed states, or in all
// but listed states (a listed state counts for its descendants through parent states too).
//
// Type "gcStateDefaultHandler", "State Default Handler", id 218, parent gcStateHandlerBase. Its
// record is a version-2 block (2 only): the base's block, the in-states, then the not-in-states
// (u32 count, then each reference).

#include "ccore/carray.h"
#include "gcgamecore/gcscript/gcstatehandlerbase.h"

class gcStateDefaultHandler : public gcStateHandlerBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcStateDefaultHandler(cBase* owner = nullptr) : gcStateHandlerBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's visit, then the machines of both lists.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base's copy and both lists; a listed state of the source's machine is re-pointed too.
    void CopyFrom(const cBase* source) override;

    // With in-states: whether current or one of its ancestors is listed there. Else with
    // not-in-states: whether neither current nor an ancestor is listed there. Else true.
    bool AppliesTo(const gcStateRef& current) const;

    cArray<gcStateRef> m_InStates;
    cArray<gcStateRef> m_NotInStates;

private:
    struct Record;
    void RepointLists(const gcStateDefaultHandler& source);
};

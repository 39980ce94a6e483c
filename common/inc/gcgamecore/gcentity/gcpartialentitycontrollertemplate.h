#pragma once
// The template of a partial controller: a controller that runs beside the entity's primary one,
// found by its name and running its own state machine. Owned by the entity template.
//
// Type "gcPartialEntityControllerTemplate", "Partial Entity Controller Template", id 260, parent
// cBase; abstract, registered without a creator. Record, version 2 only: the name (the owner
// enumeration's reference, then the u32 entry value) and the state machine's reference.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

class eDynamicModelTemplate;
class gcStateMachine;

class gcPartialEntityControllerTemplate : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcPartialEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The name: its enumeration, ".", its entry.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, the name's enumeration, the state machine.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // The type record of the controller class the template makes.
    virtual const cType* GetControllerType() const = 0;

    // The model template that the owning entity template names; null for none.
    eDynamicModelTemplate* GetModelTemplate() const;
    // The name as text, for reports.
    const char* DescribeName(char* out, int size) const;

    gcEnumerationEntryRef m_Name;
    cHandleT<gcStateMachine> m_hStateMachine;

private:
    struct Record;
};

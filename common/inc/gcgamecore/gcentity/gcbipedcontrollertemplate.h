#pragma once
// The base of the walking characters' templates. With free orientation the controller, not the
// physics body, sets pitch and roll. Moves of its entities test the world's volumes and triggers.
//
// Type "gcBipedControllerTemplate", "Biped Controller Template", id 186, parent
// gcCreatureControllerTemplate; abstract. Record, version 2 (1 and 2 read): the base block, then
// free orientation from version 2 (false for version 1).

#include <cstdint>

#include "gcgamecore/gcentity/gccreaturecontrollertemplate.h"

class gcBipedControllerTemplate : public gcCreatureControllerTemplate {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcBipedControllerTemplate(cBase* owner = nullptr) : gcCreatureControllerTemplate(owner) {
        m_nTemplateFlags |= CTF_VOLUME_EVENTS;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    bool m_bFreeOrientation = false;

private:
    struct Record;
    // Version-1 records predate the setting: it is off for them.
    void ClearFreeOrientation() { m_bFreeOrientation = false; }
};

#pragma once
// The vehicles' template: abstract, so no data can make one. Moves of its entities test the
// world's volumes and triggers.
//
// Type "gcVehicleControllerTemplate", "Vehicle Controller Template", id 571, parent
// gcCreatureControllerTemplate; abstract. Record, version 1 only: the creature block.

#include <cstdint>

#include "gcgamecore/gcentity/gccreaturecontrollertemplate.h"

class gcVehicleControllerTemplate : public gcCreatureControllerTemplate {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcVehicleControllerTemplate(cBase* owner = nullptr) : gcCreatureControllerTemplate(owner) {
        m_nTemplateFlags |= CTF_VOLUME_EVENTS;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

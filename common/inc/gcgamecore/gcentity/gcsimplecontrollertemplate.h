#pragma once
// The template of the controller that moves an entity by its root motion, without physics. Moves
// of its entities test the world's volumes and triggers.
//
// Type "gcSimpleControllerTemplate", "Simple Controller Template", id 243, parent
// gcEntityControllerTemplate; makes gcSimpleController. Record, version 1 only: the base block.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcsimplecontroller.h"

class gcSimpleControllerTemplate
    : public gcControllerPairT<gcSimpleControllerTemplate, gcEntityControllerTemplate, gcSimpleController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcSimpleControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {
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

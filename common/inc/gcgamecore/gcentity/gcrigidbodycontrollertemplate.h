#pragma once
// The template of the rigid body controller. Its moves test the world's volumes and triggers.
//
// Type "gcRigidBodyControllerTemplate", "Rigid Body Controller Template", id 322, parent
// gcEntityControllerTemplate. Record, version 1 only: the base template block.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"

class gcRigidBodyController;

class gcRigidBodyControllerTemplate
    : public gcControllerPairT<gcRigidBodyControllerTemplate, gcEntityControllerTemplate,
                               gcRigidBodyController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcRigidBodyControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {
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

#pragma once
// The template of the biped controller of computer-controlled characters.
//
// Type "gcNPCBipedControllerTemplate", "NPC Biped Controller Template", id 256, parent
// gcBipedControllerTemplate; makes gcNPCBipedController. Record, version 2 only: the biped block,
// then the setting.

#include <cstdint>

#include "gcgamecore/gcentity/gcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcnpcbipedcontroller.h"

class gcNPCBipedControllerTemplate
    : public gcControllerPairT<gcNPCBipedControllerTemplate, gcBipedControllerTemplate,
                               gcNPCBipedController> {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcNPCBipedControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Stored and copied; nothing reads it.
    int32_t m_nSetting = 1;

private:
    struct Record;
};

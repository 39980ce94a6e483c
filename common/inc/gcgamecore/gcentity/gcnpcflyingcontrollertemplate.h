#pragma once
// The template of the flying controller of computer-controlled creatures.
//
// Type "gcNPCFlyingControllerTemplate", "NPC Flying Controller Template", id 430, parent
// gcFlyingControllerTemplate; makes gcNPCFlyingController. Record, version 2 only: the flying block,
// then the setting.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcflyingcontrollertemplate.h"
#include "gcgamecore/gcentity/gcnpcflyingcontroller.h"

class gcNPCFlyingControllerTemplate
    : public gcControllerPairT<gcNPCFlyingControllerTemplate, gcFlyingControllerTemplate,
                               gcNPCFlyingController> {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcNPCFlyingControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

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

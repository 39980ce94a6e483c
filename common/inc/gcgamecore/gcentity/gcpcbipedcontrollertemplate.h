#pragma once
// The template of the biped controller that a player steers.
//
// Type "gcPCBipedControllerTemplate", "PC Biped Controller Template", id 188, parent
// gcBipedControllerTemplate; makes gcPCBipedController. Record, version 1 only: the biped block.

#include <cstdint>

#include "gcgamecore/gcentity/gcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcpcbipedcontroller.h"

class gcPCBipedControllerTemplate
    : public gcControllerPairT<gcPCBipedControllerTemplate, gcBipedControllerTemplate, gcPCBipedController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcPCBipedControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

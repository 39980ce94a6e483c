#pragma once
// The template of the controller that only plays animations.
//
// Type "gcStationaryControllerTemplate", "Stationary Controller Template", id 258, parent
// gcEntityControllerTemplate; makes gcStationaryController. Record, version 1 only: the base block.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcstationarycontroller.h"

class gcStationaryControllerTemplate
    : public gcControllerPairT<gcStationaryControllerTemplate, gcEntityControllerTemplate,
                               gcStationaryController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStationaryControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

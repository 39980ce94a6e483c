#pragma once
// A second animated model hung on the entity's model; a controllable one gets a gcDynamicModelController.
//
// Type "gcDynamicModelConfig", "Model", id 225, parent gcEntityGeomConfig, made by id. Its record is a
// version-1 block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"

class gcDynamicModelConfig
    : public gcControllerPairT<gcDynamicModelConfig, gcEntityGeomConfig, gcDynamicModelController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcDynamicModelConfig(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

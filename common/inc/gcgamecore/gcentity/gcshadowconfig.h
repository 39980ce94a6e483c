#pragma once
// A shadow hung on the entity's model; a controllable one gets a gcShadowController.
//
// Type "gcShadowConfig", "Shadow", id 490, parent gcEntityGeomConfig, made by id. Its record is a version-1
// block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcshadowcontroller.h"

class gcShadowConfig : public gcControllerPairT<gcShadowConfig, gcEntityGeomConfig, gcShadowController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcShadowConfig(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

#pragma once
// A particle system hung on the entity's model; a controllable one gets a gcParticleSystemController.
//
// Type "gcParticleSystemConfig", "Particle System", id 505, parent gcEntityGeomConfig, made by id. Its record
// is a version-1 block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"

class gcParticleSystemConfig
    : public gcControllerPairT<gcParticleSystemConfig, gcEntityGeomConfig, gcParticleSystemController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcParticleSystemConfig(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

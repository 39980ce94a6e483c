#pragma once
// Lays a decal of the map's decal system on the surface where the running event happened.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/ematerial.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoDecalSpawn : public gcExpressionT<gcDoDecalSpawn, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoDecalSpawn";
    static constexpr const char* DISPLAY_NAME = "Decal Spawn";
    static constexpr int TYPE_ID = 165;
    static constexpr uint32_t VERSION = 3;

    explicit gcDoDecalSpawn(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // eDecalSystem::SpawnDecal at the event's location with the size, the random-rotation flag,
    // the rotation in degrees and the material: 1.0, also when a full system drops the decal and
    // when no map or decal system runs. An event without a location (reported), a material that
    // is no particle-system material (reported) or a size that is not a positive number: 0.0 and
    // no decal.
    float Execute() override;
#if !defined(KG_FINAL)
    // "DecalSpawn( ", the material's name or "<none>", then " )".
    void Describe(cTextWriter& text) const override;
#endif

    float m_fSize = 0.1f;
    bool m_bRandomRotation = true;
    cHandleT<eMaterial> m_hMaterial;
    gcValueRef m_pRotation{this};

    struct Record;
};

struct gcDoDecalSpawn::Record
    : cRecord<gcDoDecalSpawn, gcAction, gcDoDecalSpawn::VERSION, 3,
              cField<&gcDoDecalSpawn::m_bRandomRotation>, cField<&gcDoDecalSpawn::m_fSize>,
              cField<&gcDoDecalSpawn::m_hMaterial>, cField<&gcDoDecalSpawn::m_pRotation>> {};

#pragma once
// One layer of a camera effect: a sprite material drawn as a quad over the camera's screen, in a
// bin layer of its own. Type "eCameraEffectLayer", "Camera Effect Layer", id 43; it lives inside
// its effect's record. Its record is a version-4 block (3 and 4 read): the cBase part, the bin
// layer (signed 32-bit, held to 0..6 as it is read), the material's reference, and from version 4
// whether the texture is mapped to the camera's viewport.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"

class eSpriteMtl;

class eCameraEffectLayer : public cBase {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 3;
    // The highest bin layer a material can name (eGeomMtl::MAX_LAYERS - 1).
    static constexpr int32_t MAX_LAYER = 6;

    static cType* Type();

    explicit eCameraEffectLayer(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The three fields.
    void CopyFrom(const cBase* source) override;
    // cBase's visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Map the texture to the camera's viewport within the back buffer (split screens).
    bool m_bViewportMapped = false;
    int32_t m_nLayer = 3;
    cHandleT<eSpriteMtl> m_hMaterial;

private:
    struct Record;
    // The stored layer goes into the draw key's 3-bit field.
    void ClampLayer();
};

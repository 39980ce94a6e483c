#pragma once
// The model material of two texture layers combined in one pass: layer 2, tinted by its own colour,
// added, blended by its alpha or subtracted, each layer animated by a generator held by value, or
// layer 2 a sphere map. Type "eTwoPassModelMtl", "Two-Pass Model Material", id 73. Its record is a
// version-2 block (only 2 read): the eModelMtl part, both texture handles, both generators' records
// in place, the coordinate mode, the combine mode (32-bit each), the layer colour, then a platform
// block of version 2 (2 and later read) holding the owned settings object.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/etexcoordgen.h"

class eMaterialXboxSettings;

class eTwoPassModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t PLATFORM_VERSION = 2;
    // Layer 2 animated, layer 1 animated, both, or layer 2 a sphere map.
    enum : uint32_t {
        TEXCOORD_LAYER2,
        TEXCOORD_LAYER1,
        TEXCOORD_BOTH,
        TEXCOORD_SPHEREMAP,
        NUM_TEXCOORD_MODES
    };
    // Alpha-modulate draws as add; additive adds and makes the material's blend additive.
    enum : uint32_t {
        COMBINE_ADD,
        COMBINE_BLEND,
        COMBINE_SUBTRACT,
        COMBINE_ALPHAMODULATE,
        COMBINE_ADDITIVE,
        NUM_COMBINE_MODES
    };

    static cType* Type();

    // The defaults, prepared.
    explicit eTwoPassModelMtl(cBase* owner = nullptr);
    // Deletes the settings object.
    ~eTwoPassModelMtl() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // After a successful read: the settings report, the preparation, the identity checks.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eModelMtl part, both modes, both generators, the layer colour and a clone of the settings
    // object; nothing from itself.
    void CopyFrom(const cBase* source) override;
    // The eGeomMtl visit, then both generators and the settings object.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared per-mesh constants, then (shader path) the layer colour with the draw's fade.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // Blend mode additive for combine 4 (else 0), the state block, then the settings' shaders or
    // the modes' programs; modes out of range read as 0, with a warning.
    void PrepareForPlatform();

    uint32_t m_nTexCoordMode = TEXCOORD_LAYER2;
    uint32_t m_nCombineMode = COMBINE_ADD;
    eTexCoordGen m_texCoordGen0;
    eTexCoordGen m_texCoordGen1;
    mColor m_layerColor{0xFFFFFFFFu};
    eMaterialXboxSettings* m_pXboxSettings = nullptr;  // owned

private:
    void BoundModes();
    void SetFixedStages();
    void LoadShaderCoordinates();
    void LoadFixedCoordinates();
};

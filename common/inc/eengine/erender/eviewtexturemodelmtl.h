#pragma once
// What the reflection and refraction model materials share: two texture layers, one of them a
// view-dependent texture (a reflection texture or the frame buffer) mapped through the drawing
// camera's projection, the other animated by a generator held by value, combined as the two-pass
// material combines its layers. Not registered: each material is its own class of eModelMtl.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/etexcoordgen.h"

class cReadBlock;
class cWriteBlock;

class eViewTextureModelMtl : public eModelMtl {
public:
    // Which layer the view texture is: the first (the second animated), or the second.
    enum : uint32_t { TEXCOORD_VIEW_FIRST, TEXCOORD_VIEW_SECOND, NUM_TEXCOORD_MODES };
    // Add, blend by the second layer's alpha, subtract, or add with the material's blend additive.
    enum : uint32_t { COMBINE_ADD, COMBINE_BLEND, COMBINE_SUBTRACT, COMBINE_ADDITIVE };

    explicit eViewTextureModelMtl(cBase* owner = nullptr) : eModelMtl(owner), m_texCoordGen(this) {}

    // The eGeomMtl visit, then the generator.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The stages or pixel program, both textures, and with a camera the two coordinate sets.
    void Begin(eCamera* camera, eWorld* world) override;
    // The state block restored and both stages' texture transforms off.
    void End() override;
    // The shared per-mesh constants only.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    uint32_t m_nTexCoordMode = TEXCOORD_VIEW_SECOND;
    uint32_t m_nCombineMode = COMBINE_ADD;
    eTexCoordGen m_texCoordGen;
    mColor m_layerColor{0xFFFFFFFFu};

protected:
    // Both textures, the generator's record and the two modes.
#if !defined(KG_FINAL)
    void WriteLayers(cWriteBlock& block, cFile& file) const;
#endif
    void ReadLayers(cReadBlock& block, cFile& file, cMemPool* pool);
    // The eModelMtl part, the modes, the generator and the layer colour.
    void CopyLayers(const eViewTextureModelMtl& from);
    // Blend mode by the combine mode, the state block with the layer colour in pixel constant c0,
    // the pixel program by the combine mode. Then, unless settings filled every shader, the vertex
    // programs of the coordinate mode (none for a mode out of range).
    void PrepareLayers(bool refraction, eMaterialXboxSettings* settings);
    // The refraction's extra per-Begin constants (shader path); nothing here.
    virtual void LoadExtraConstants() {}

private:
    void SetFixedStages() const;
    void LoadCoordinates(eCamera& camera) const;
    // The stage that samples the view texture.
    int ViewStage() const { return m_nTexCoordMode == TEXCOORD_VIEW_FIRST ? 0 : 1; }
};

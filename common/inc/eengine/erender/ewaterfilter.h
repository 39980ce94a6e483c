#pragma once
// The water filter: a water surface as the drawing camera sees it, drawn into the output. The
// surface is a ring-shaped mesh on the water plane centred under the camera, reaching out to the
// camera's far distance; its texture coordinates are the vertices' places on the screen, wobbled by
// two moving ripples, and its vertices grow opaque as the view looks more steeply down. Two sprite
// materials draw it, the second blended over the first; when the first one's texture is a reflection
// texture its mirror plane gives the water's height, otherwise it lies at z = 0.
//
// Type "eWaterFilter", "Water Filter", id 585. Its record is a version-4 block (1 to 4 read): the
// eTextureFilter part, both materials' references, then the alpha power (from version 2), bias
// (from 3) and offset (from 4), floats.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/etexturefilter.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

class eSpriteMtl;
class mMatrix44;

class eWaterFilter : public eTextureFilter {
public:
    static constexpr uint32_t VERSION = 4;
    // The mesh: rings of angle (the last repeats the first, closing the ring) by steps of distance.
    static constexpr int RINGS = 16;
    static constexpr int STEPS = 40;
    static constexpr int QUADS = RINGS * STEPS;

    // One vertex of the mesh.
    struct Vertex {
        mVector3 position;
        mVector2 uv;
        uint32_t color;
    };
    using Mesh = Vertex[RINGS + 1][STEPS + 1];

    static cType* Type();

    explicit eWaterFilter(cBase* owner = nullptr) : eTextureFilter(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // Also visits both materials.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Both passes into the output, inside the profile scope "eWaterFilter". Nothing without a
    // camera, an output or either material; when the dynamic stream cannot hold the mesh neither
    // pass is drawn, and the camera's transforms and fog come back all the same.
    void Apply(cHandle output, eCamera* camera, eWorld* world) override;

    // The mesh for the camera at the video time (seconds): positions, projected and rippled
    // texture coordinates and view-angle alphas.
    void BuildMesh(eCamera& camera, float time, Mesh& mesh) const;
    // The water's centre under the camera: its position on the mirror plane of the first
    // material's reflection texture, or at height 0.
    mVector3 GetCentre(const eCamera& camera) const;
    // The vertex alpha for the cosine between the view ray and straight down.
    float GetAlpha(float cosine) const;
    // (x, y) of the point's place in the camera's texture space, through the matrix from
    // ProjectionOf: the point times the matrix over its third component (held away from 0).
    static mVector2 Project(const mMatrix44& projection, const mVector3& point);
    // The camera's view times its texture projection.
    static void ProjectionOf(eCamera& camera, mMatrix44& out);

    cHandleT<eSpriteMtl> m_hMaterial;
    cHandleT<eSpriteMtl> m_hOverlayMaterial;
    float m_fAlphaPower = 1.0f;
    float m_fAlphaBias = 0.0f;
    float m_fAlphaOffset = 0.0f;

private:
    struct Record;
    // One pass: the material begun as a sprite for the camera, blending as asked.
    static void BeginPass(eSpriteMtl* material, eCamera* camera, eWorld* world, bool blend);
};

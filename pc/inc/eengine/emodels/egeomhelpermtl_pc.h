#pragma once
// The video layer's half of debug-shape drawing: the one material helpers are drawn with, the
// set-up and restore around eGeomHelper::DrawAll, and the states of each helper (eGeomHelper::Render,
// defined with these). Each call is also counted, and Render records the helpers it was handed,
// for the tests of the drawing.
//
// eGeomHelperMtl: type "eGeomHelperMtl", "Geom Helper Material", id 21, type flags 2, made by id.
// Its record is the eMaterial record inside a version-1 block (only 1 read). Its state block
// (depth test and writes, less or equal, source-alpha blending) is made by its constructor.

#include <cstdint>

#include "eengine/erender/ematerial.h"

class eCamera;
class mMatrix4;

class eGeomHelperMtl : public eMaterial {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 2;

    static cType* Type();

    // Its state block, in its own pool.
    explicit eGeomHelperMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Asserts "pMaterialData != NULL"; the state block, alpha blending and the helper pixel
    // program (on the fixed path stage 0 passes the vertex colour, unlit).
    void Begin(eCamera* camera, eWorld* world) override;
    // Solid fill; asserts "pMaterialData != NULL"; the state block restored.
    void End() override;
    // One helper's states: its transform (none without a camera), the fill mode (wireframe 2,
    // else solid 3), depth test and writes, and back-face culling or none.
    void SetupDraw(const mMatrix4& localToWorld, eCamera* camera, bool wireframe, bool depthTest,
                   bool depthWrite, bool cull);

private:
    struct Record;
};

// The single helper material, made on first use (its block in the global pool) and kept for the
// run.
eGeomHelperMtl* GetGeomHelperMtl();

struct eGeomHelperDrawLog {
    int nBegins = 0;
    int nEnds = 0;
    int nRenders = 0;
    uint32_t nLastFlags = 0;
    uint32_t nLastColour = 0;
};

// Before the first helper of a frame: the current shaders and material remembered, the helper
// program bound and the helper material selected.
void BeginGeomHelpers(eCamera* camera);
// After the last: the helper material ended, the remembered shaders bound and the remembered
// material begun again (with no camera) as the current one.
void EndGeomHelpers(eCamera* camera);
// The calls since the last reset.
const eGeomHelperDrawLog& GetGeomHelperDrawLog();
void ResetGeomHelperDrawLog();

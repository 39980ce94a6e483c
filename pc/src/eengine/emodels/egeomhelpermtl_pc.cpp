/*
 * Draws simple helper geometry between a begin call and an end call, with one shared material.
 * BeginGeomHelpers notes the current shaders and material, sets the pass-through vertex shader and
 * selects the helper material. Each Render then sets the transform and render states from one
 * helper's flags and has it draw itself, and EndGeomHelpers puts back what was noted. The note is
 * one file-level record, so a second begin before the end would overwrite it. A log counts the
 * calls and keeps the last flags and colour.
 */
#include "eengine/emodels/egeomhelpermtl_pc.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "d3d9/d3d9.h"
#include "eengine/emodels/egeomhelper.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix44.h"

cCLASS(eGeomHelperMtl, "Geom Helper Material", 21,
       cRecord<eGeomHelperMtl, eMaterial, eGeomHelperMtl::VERSION, eGeomHelperMtl::VERSION>);

namespace {

eGeomHelperDrawLog s_log;

// What was current before the helpers.
struct Remembered {
    eVertexShader* pVertexShader = nullptr;
    ePixelShader* pPixelShader = nullptr;
    eMaterial* pMaterial = nullptr;
};
Remembered s_remembered;

}  // namespace

eGeomHelperMtl::eGeomHelperMtl(cBase* owner) : eMaterial(owner) { CreateStateBlock(); }

// The state block goes first, so the blend setting and the shader or stage setup below override
// whatever it holds. Without pixel shaders, stage 0 passes the vertex colour through unchanged and
// stage 1 is turned off.
void eGeomHelperMtl::Begin(eCamera*, eWorld*) {
    const eStateBlock* pMaterialData = GetStateBlock();
    cASSERT(pMaterialData != NULL);
    if (pMaterialData) pMaterialData->Apply();
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(ePassThroughShader::GetPixelShader());
        return;
    }
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
             D3DTA_DIFFUSE);
    DisableStage(1);
    eVideoPlatform::SetUnlit(mColor(0xFFFFFFFFu), mColor(0u));
}

void eGeomHelperMtl::End() {
    // SetupDraw may have left wireframe on from the last helper, so fill mode returns to solid
    // here.
    eVideoPlatform::GetDevice()->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    const eStateBlock* pMaterialData = GetStateBlock();
    cASSERT(pMaterialData != NULL);
    if (pMaterialData) pMaterialData->Restore();
}

// With a null camera no transform is set and the earlier one stays in force; the render states are
// still applied.
void eGeomHelperMtl::SetupDraw(const mMatrix4& localToWorld, eCamera* camera, bool wireframe, bool depthTest,
                               bool depthWrite, bool cull) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (camera && eVideoPlatform::HasVertexShaders()) {
        mMatrix44 clip;
        clip.SetMultiplyTranspose(mMatrix44(localToWorld), camera->GetViewProjection());
        device->SetVertexShaderConstantF(0, clip.Floats(), 4);
    } else if (camera) {
        eVideoPlatform::SetTransforms(camera);
        eVideoPlatform::SetWorldTransform(mMatrix44(localToWorld));
    }
    device->SetRenderState(D3DRS_FILLMODE, wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    device->SetRenderState(D3DRS_ZENABLE, depthTest ? D3DZB_TRUE : D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite ? TRUE : FALSE);
    eVideoPlatform::SetCullMode(cull ? 1 : 0);
}

eGeomHelperMtl* GetGeomHelperMtl() {
    // Kept for the run and gone with the program, its block given back before the global pool's
    // leak check.
    static eGeomHelperMtl s_material;
    return &s_material;
}

void BeginGeomHelpers(eCamera* camera) {
    ++s_log.nBegins;
    // Taken before anything below changes the current shaders; later it would note the
    // pass-through shader instead.
    s_remembered = {eVertexShader::GetCurrent(), ePixelShader::GetCurrent(), eMaterial::GetCurrent()};
    eMaterial::ClearCurrent();
    eVertexShader::Set(camera, ePassThroughShader::GetVertexShader());
    GetGeomHelperMtl()->Select(camera, nullptr);
}

void EndGeomHelpers(eCamera*) {
    ++s_log.nEnds;
    eMaterial::EndCurrent();
    // A null entry means nothing was current at the begin, so there is nothing to set back.
    if (s_remembered.pVertexShader) eVertexShader::Set(nullptr, s_remembered.pVertexShader);
    if (s_remembered.pPixelShader) ePixelShader::Set(s_remembered.pPixelShader);
    // No camera: what needs one (a view texture's redraw) is skipped and keeps its content.
    if (s_remembered.pMaterial) eMaterial::Resume(s_remembered.pMaterial);
    s_remembered = Remembered();
}

void eGeomHelper::Render(const eGeomHelper& helper, eCamera* camera) {
    ++s_log.nRenders;
    s_log.nLastFlags = helper.m_nFlags;
    s_log.nLastColour = helper.m_nColour;
    // Depth test and depth write are opt-out flags while wireframe and culling are opt-in: flags
    // of 0 draw solid, depth tested and depth written, without culling.
    GetGeomHelperMtl()->SetupDraw(helper.m_mTransform, camera, (helper.m_nFlags & HF_WIREFRAME) != 0,
                                  !(helper.m_nFlags & HF_NODEPTHTEST), !(helper.m_nFlags & HF_NODEPTHWRITE),
                                  (helper.m_nFlags & HF_CULLBACKFACES) != 0);
    helper.Draw();
}

const eGeomHelperDrawLog& GetGeomHelperDrawLog() { return s_log; }

void ResetGeomHelperDrawLog() { s_log = eGeomHelperDrawLog(); }

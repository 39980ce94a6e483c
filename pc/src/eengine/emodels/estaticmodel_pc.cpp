// The drawing half of static models: the colour chunk after the record, the colour stream, the
// submissions of whole levels and node runs as draw entries, and the draw of one triangle list.
#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/ctype.h"
#include "d3d9/d3d9.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/emodels/emeshshapehelper.h"
#include "eengine/emodels/emodelcolorstream_pc.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

namespace {

// The bin of the dynamic lights' redraw, which skips alpha-tested and blended lists.
constexpr uint32_t BIN_DYNAMIC_LIGHT = 0x10;

const eStaticMeshPCData* DrawDataOf(const eStaticModelTemplate* modelTemplate) {
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    return mesh ? mesh->GetPlatformData() : nullptr;
}

}  // namespace

bool eStaticModel::PlatformRead(cFile& file, cMemPool*) {
    // The old stream goes first, since the pointer is overwritten by the read and the old data
    // could no longer be freed.
    FreeColorStream();
    bool readable = true;
    m_pColorData =
        eModelColorStream::Read<eStaticModelPCData>(file, Type()->GetDisplayName(), this, 0, readable);
    return readable;
}

#if !defined(KG_FINAL)
void eStaticModel::PlatformWrite(cFile& file) const { eModelColorStream::Write(file, m_pColorData); }
#endif

// Brings the colour stream in line with the mesh. A stream that fits the vertex count of a lit
// mesh is kept with its colours; otherwise it is freed, and a white one is made if the mesh is lit
// and has vertices. The early return relies on FreeColorStream leaving m_pColorData null.
void eStaticModel::UpdateColorStream(cMemPool*) {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    const eStaticMeshPCData* data = mesh ? mesh->GetPlatformData() : nullptr;
    if (!data || !mesh->m_bLit || !eModelColorStream::Fits(m_pColorData, data->nVerts)) FreeColorStream();
    if (!data || !mesh->m_bLit || data->nVerts < 1 || m_pColorData) return;
    const uint32_t fvf = eVideoPlatform::HasVertexShaders() ? 0 : eModelColorStream::FVF_DIFFUSE;
    m_pColorData = eModelColorStream::MakeWhite<eStaticModelPCData>(this, data->nVerts, fvf);
}

void eStaticModel::FreeColorStream() { eModelColorStream::Free(m_pColorData); }

void eStaticModel::DrawCollision(eCamera*) {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    const eMeshShape* collision = mesh ? mesh->GetCollision() : nullptr;
    if (!collision) return;
    const eSurfaceSet* set = modelTemplate->GetSurfaceSet();
    const int count = set ? set->GetNumSurfaces() : 0;
    // With no surfaces a null pointer goes to the helper, because taking the address of element 0
    // needs an element.
    const eMeshShapeHelper helper(GetLocalToWorld(), eGeomHelper::DEFAULT_COLOUR,
                                  eGeomHelper::HF_CULLBACKFACES | eGeomHelper::HF_SHADED, collision,
                                  count ? &set->m_surfaces[0] : nullptr, count);
    helper.Submit();
}

// Submits the lists of one whole level; node -1 tells the hook that no single node was chosen. The
// template and mesh must exist, as they are used untested. The hook runs before the draw data is
// tested, so it also sees levels that end up submitting nothing.
void eStaticModel::SubmitTriLists(eCamera* camera, eCameraBins* bins, int level, const eModelMtl* override,
                                  float opacity, bool, float depth, bool lit, uint32_t clipFlags) {
    const eStaticMeshLod& lod = GetStaticModelTemplate()->GetMesh()->GetLod(level);
    if (s_pSubmitHook)
        s_pSubmitHook(*this, {level, -1, lod.m_nFirstBatch, lod.m_nBatches, opacity, clipFlags, override});
    const eStaticMeshPCData* data = DrawDataOf(GetStaticModelTemplate());
    if (!data) return;
    // The sum is formed in 64 bits so that it can't wrap, then cut to the lists present. With
    // first 10, 5 batches and 12 lists, lists 10 and 11 are submitted; a first beyond the end
    // submits none.
    const uint64_t end =
        std::min<uint64_t>(uint64_t(lod.m_nFirstBatch) + lod.m_nBatches, uint64_t(data->nTriLists));
    for (uint64_t i = lod.m_nFirstBatch; i < end; ++i)
        SubmitTriList(camera, bins, int(i), override, opacity, depth, lit);
}

void eStaticModel::SubmitNode(eCamera* camera, eCameraBins* bins, int level, int node,
                              const eModelMtl* override, float opacity, float depth, bool lit,
                              uint32_t clipFlags) {
    const eStaticMeshLodNode* pNode = &GetStaticModelTemplate()->GetMesh()->GetLod(level).m_nodes[node];
    cASSERT(pNode->nTriListStart != 0xFFFF);
    // The hook gets 0 as the batch count, since the run's length shows just from the flags on its
    // lists.
    if (s_pSubmitHook)
        s_pSubmitHook(*this, {level, node, pNode->nTriListStart, 0, opacity, clipFlags, override});
    const eStaticMeshPCData* data = DrawDataOf(GetStaticModelTemplate());
    if (!data || pNode->nTriListStart == eStaticMeshLodNode::NO_TRILIST) return;
    // A run without its end flag ends at the last list.
    for (int i = pNode->nTriListStart; i < data->nTriLists; ++i) {
        // The flag is read after the submission, so the flagged list belongs to the run: starting
        // at 4 with the flag on 6, lists 4, 5 and 6 go in.
        SubmitTriList(camera, bins, i, override, opacity, depth, lit);
        if (data->pTriLists[i].nBaseVertex & eStaticMeshTriList::RUN_END) break;
    }
}

// Turns one list into draw entries: the base pass, then the extra passes of the chosen material.
// Both callers have tested the draw data and bounded the index from above, so neither is tested
// again here.
void eStaticModel::SubmitTriList(eCamera* camera, eCameraBins* bins, int list, const eModelMtl* override,
                                 float opacity, float depth, bool lit) {
    const eStaticMeshTriList& tri = DrawDataOf(GetStaticModelTemplate())->pTriLists[list];
    const eMaterialSet* set = GetStaticModelTemplate()->GetMaterialSet();
    // The mesh's own material must exist and be an eModelMtl even under an override; an index
    // outside the set drops the list.
    eMaterial* own =
        set && tri.nMaterial < set->m_materials.GetSize() ? set->m_materials[tri.nMaterial].Get() : nullptr;
    eModelMtl* ownModel = own ? DynamicCast<eModelMtl>(own) : nullptr;
    if (!ownModel) return;
    // The model's own material decides here, not the override, so an override can't bring an
    // alpha-tested or blended list into the light redraw.
    if ((bins->GetBinMask() & BIN_DYNAMIC_LIGHT) &&
        ((ownModel->m_nFlags & eGeomMtl::GMF_ALPHATEST) || ownModel->m_nBlendMode != 0))
        return;
    // The bins keep entries' materials as they may change them; the override is only read.
    eGeomMtl* pMaterial =
        eModelMtl::ForCamera(override ? const_cast<eModelMtl*>(override) : ownModel, camera);
    const bool stream = lit && m_pColorData && m_pColorData->pColorBuffer;
    const uint16_t sub = uint16_t(list);
    bins->AddDrawInfo(pMaterial, eModelMtl::ChooseShader(pMaterial, stream), pMaterial->m_nBinBits, 0, camera,
                      this, sub, depth, opacity, 1.0f);
    // Pass 0 is the base material submitted above, which leaves numbers 1 and 2 for these: with
    // three listed, the assert reports and the third is dropped.
    const int passes = pMaterial->m_hMultipass.GetSize();
    cASSERTEXPR(passes < eDrawInfo::SF_MAX_MULTPASS,
                "pMaterial->hMultipass.GetSize( ) < eDrawInfo::SF_MAX_MULTPASS", nullptr);
    // Entries carry passes 1 and 2 only.
    for (int i = 0; i < std::min(passes, int(eDrawInfo::SF_MAX_MULTPASS) - 1); ++i) {
        eMaterial* entry = pMaterial->m_hMultipass[i].Get();
        eGeomMtl* pass = entry ? DynamicCast<eGeomMtl>(entry) : nullptr;
        // A skipped pass keeps its number: when the first entry is unusable, the second still goes
        // in as pass 2.
        if (!pass) continue;
        bins->AddDrawInfo(pass, eModelMtl::ChooseShader(pass, stream), pass->m_nBinBits, uint16_t(i + 1),
                          camera, this, sub, depth, opacity, 1.0f);
    }
}

void eStaticModel::Draw(const eDrawInfo& info) {
    const eStaticModelTemplate* modelTemplate = GetStaticModelTemplate();
    const eStaticMeshPCData* data = DrawDataOf(modelTemplate);
    eModelMtl* material = info.m_pMaterial ? DynamicCast<eModelMtl>(info.m_pMaterial) : nullptr;
    if (!data || !material || info.m_nSubIndex >= data->nTriLists) return;
    const eStaticMeshTriList& list = data->pTriLists[info.m_nSubIndex];
    const bool stream = modelTemplate->GetMesh()->m_bLit && m_pColorData;
    // When the last geometry drawn was this same model, its transforms are already loaded and the
    // flag is left off.
    const uint32_t flags = (eCameraBinsDraw::GetLastGeom() != this ? eModelMtl::MESH_LOAD_TRANSFORMS : 0) |
                           (stream ? 0 : eModelMtl::MESH_LIGHT_FIXED);
    material->DrawMesh(info, GetLocalToWorld(), 1.0f / eStaticMesh::STATIC_POSITION_SCALE, flags,
                       mColor(stream ? 0xFF000000u : 0xFFFFFFFFu));
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const UINT stride = eVideoPlatform::HasVertexShaders() ? sizeof(ePackedVertex) : sizeof(eFloatVertex);
    device->SetStreamSource(0, data->pVertexBuffer, 0, stride);
    if (stream && m_pColorData->pColorBuffer) device->SetStreamSource(1, m_pColorData->pColorBuffer, 0, 4);
    device->SetIndices(data->pIndexBuffer);
    if (!data->pVertexBuffer || !data->pIndexBuffer || list.nCount == 0) return;
    // The mask takes off RUN_END, which shares the field with the base vertex and would otherwise
    // shift the vertices read.
    DrawIndexedPrimitiveCounted(data->bStrips ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST,
                                int32_t(list.nBaseVertex & eStaticMeshTriList::BASE_MASK), 0, list.nVerts,
                                list.nStartIndex, ePrimitivesOf(data->bStrips, list.nCount), true);
}

#include "eengine/erender/ecamerabinsdraw.h"

#include <cstring>

#include "ccore/cobject.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csort.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"

static_assert(eCameraBins::MAX_LAYERS == eGeomMtl::MAX_LAYERS,
              "the lists count every layer a material names");

namespace {

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool LayerHasFog(int layer) { return layer >= 1 && layer <= 3; }

uint32_t SerialOf(const eVertexShader* shader) { return shader ? shader->GetSerial() : 0; }
uint32_t SerialOf(const eMaterial* material) { return material ? material->GetSerial() : 0; }

void ReadScreenMaterial(eMaterial* material, eCameraBins::MaterialDraw& out) {
    out.pMaterial = material;
    out.nBlendKey = material->m_nBlendMode != 0 ? eDrawInfo::SF_BLENDED : 0;
    const cHandle& texture = material->m_hTextures[0];
    out.nTextureIndex = !texture.IsNull() && texture.Get() ? static_cast<uint16_t>(texture.GetIndex()) : 0;
}

void ReadMaterial(eGeomMtl* material, eCameraBins::MaterialDraw& out) {
    ReadScreenMaterial(material, out);
    out.bNeverDrawn = (material->m_nFlags & eGeomMtl::GMF_NEVERDRAWN) != 0;
    out.nFlagKey = 0;
    if (material->m_nFlags & eGeomMtl::GMF_DESTALPHA) out.nFlagKey |= eDrawInfo::SF_WRITEALPHA;
    if (!(material->m_nFlags & eGeomMtl::GMF_ALPHATEST)) out.nFlagKey |= eDrawInfo::SF_OPAQUE;
    out.nLayer = material->m_nLayer;
}

// An entry's place in Compare's order as three words compared in turn, and where it came from.
// Layer 0: viewport, then the order of adding. Other layers: viewport and key, then the depth for
// depth-sorted keys, or the texture index, the shader, material and geom serials and the sub-index.
// Serials are unique and never 0, so two pointers differ exactly where their serials (0 for null)
// do, and Compare's ties (an equal depth, the same fields) stay ties. A layer-0 key below every
// other layer's needs the key's bits 12-15 clear; a list with them set sorts under Compare itself.
struct cSortKey {
    uint64_t m_nHigh;
    uint64_t m_nMiddle;
    uint64_t m_nLow;
    uint32_t m_nIndex;
};

constexpr uint16_t KEY_BITS_ABOVE_LAYER = 0xF000;

cSortKey MakeSortKey(const eDrawInfo& e, int index) {
    cSortKey k;
    k.m_nIndex = static_cast<uint32_t>(index);
    const uint64_t viewport = uint64_t(e.m_nViewport) << 32;
    if (e.GetLayer() == 0) {
        k.m_nHigh = viewport | e.m_nSequence;
        k.m_nMiddle = k.m_nLow = 0;
    } else if (e.m_nKey & eDrawInfo::SF_DEPTHSORT) {
        k.m_nHigh = viewport | uint64_t(e.m_nKey) << 16 | (uint16_t(e.m_nDepth) ^ 0x8000u);
        k.m_nMiddle = k.m_nLow = 0;
    } else {
        k.m_nHigh = viewport | uint64_t(e.m_nKey) << 16 | e.m_nTextureIndex;
        k.m_nMiddle = uint64_t(SerialOf(e.m_pVertexShader)) << 32 | SerialOf(e.m_pMaterial);
        k.m_nLow = uint64_t(e.m_pGeom ? e.m_pGeom->GetSerial() : 0) << 16 | e.m_nSubIndex;
    }
    return k;
}

// A function object, so that the sort inlines it.
struct cCompareKeys {
    int operator()(const cSortKey& a, const cSortKey& b) const {
        if (a.m_nHigh != b.m_nHigh) return a.m_nHigh < b.m_nHigh ? -1 : 1;
        if (a.m_nMiddle != b.m_nMiddle) return a.m_nMiddle < b.m_nMiddle ? -1 : 1;
        return Order(a.m_nLow, b.m_nLow);
    }
};

// Main thread only, as every list's Draw.
cSortKey s_sortKeys[eCameraBins::MAX_ENTRIES];
eDrawInfo s_sortedEntries[eCameraBins::MAX_ENTRIES];

// entries[i] = the entry at keys[i].m_nIndex before: gathered (independent loads that overlap),
// then copied back in one run.
void MoveToKeys(eDrawInfo* entries, const cSortKey* keys, int count) {
    for (int i = 0; i < count; ++i) s_sortedEntries[i] = entries[keys[i].m_nIndex];
    std::memcpy(static_cast<void*>(entries), s_sortedEntries, sizeof(eDrawInfo) * size_t(count));
}

}  // namespace

void eCameraBinsDraw::InstallMaterialReader() {
    eCameraBins::SetMaterialReader(&ReadMaterial);
    eCameraBins::SetScreenMaterialReader(&ReadScreenMaterial);
}

int eCameraBinsDraw::Compare(const eDrawInfo& a, const eDrawInfo& b) {
    if (a.m_nViewport != b.m_nViewport) return Order(a.m_nViewport, b.m_nViewport);
    if (a.GetLayer() == 0 && b.GetLayer() == 0) return Order(a.m_nSequence, b.m_nSequence);
    if (a.m_nKey != b.m_nKey) return Order(a.m_nKey, b.m_nKey);
    if (a.m_nKey & eDrawInfo::SF_DEPTHSORT) return Order(a.m_nDepth, b.m_nDepth);
    if (a.m_nTextureIndex != b.m_nTextureIndex) return Order(a.m_nTextureIndex, b.m_nTextureIndex);
    if (a.m_pVertexShader != b.m_pVertexShader)
        return Order(SerialOf(a.m_pVertexShader), SerialOf(b.m_pVertexShader));
    if (a.m_pMaterial != b.m_pMaterial) return Order(SerialOf(a.m_pMaterial), SerialOf(b.m_pMaterial));
    if (a.m_pGeom != b.m_pGeom) return Order(a.m_pGeom->GetSerial(), b.m_pGeom->GetSerial());
    return Order(a.m_nSubIndex, b.m_nSubIndex);
}

void eCameraBinsDraw::Sort(eCameraBins& bins) { SortEntries(bins.GetEntries(), bins.GetCount()); }

void eCameraBinsDraw::SortEntries(eDrawInfo* entries, int count) {
    if (count < 2) return;
    uint16_t keyBits = 0;
    for (int i = 0; i < count; ++i) keyBits |= entries[i].m_nKey;
    if ((keyBits & KEY_BITS_ABOVE_LAYER) || count > eCameraBins::MAX_ENTRIES) {
        QuickSort(entries, static_cast<unsigned int>(count), &Compare);
        return;
    }
    for (int i = 0; i < count; ++i) s_sortKeys[i] = MakeSortKey(entries[i], i);
    QuickSort(s_sortKeys, static_cast<unsigned int>(count), cCompareKeys());
    MoveToKeys(entries, s_sortKeys, count);
}

void eCameraBinsDraw::Draw(eCameraBins& bins, bool sort) {
    const int count = bins.GetCount();
    if (count == 0) return;
    if (sort) {
        static cProfileGroup s_profile("Sort");
        cProfileScope scope(&s_profile);
        Sort(bins);
    }
    s_pCamera = nullptr;
    s_pLastGeom = nullptr;
    s_pVertexShader = nullptr;
    s_nLastKey = 0xFFFF;
    s_nLastLayer = -1;
    eVideo::s_nStats[eVideo::STAT_DRAW_INFOS] += count;
    s_nStencilSwitches = 0;
    cTarget target;
    eDrawInfo* entries = bins.GetEntries();
    for (int i = 0; i < count; ++i) {
        eDrawInfo& entry = entries[i];
        if (entry.m_pCamera != s_pCamera) SwitchCamera(entry.m_pCamera, target);
        const int layer = entry.GetLayer();
        if (layer != s_nLastLayer) SwitchLayer(entry, layer);
        if (entry.m_pMaterial) entry.m_pMaterial->Select(entry.m_pCamera, bins.GetWorld());
        if (entry.m_nKey != s_nLastKey) ApplyKey(entry.m_nKey, bins.GetBinMask());
        if (target.m_pSelected && target.m_pSelected->m_bWriteAlpha)
            eVideoPlatform::SetColorWriteAlpha(true, false);
        if (entry.m_pVertexShader && entry.m_pVertexShader != s_pVertexShader) {
            eVertexShader::Set(entry.m_pCamera, entry.m_pVertexShader);
            s_pVertexShader = entry.m_pVertexShader;
        }
        entry.m_pGeom->Draw(entry);
        s_pLastGeom = entry.m_pGeom;
    }
    eMaterial::EndCurrent();
    if (target.m_pSelected) target.m_pSelected->Deselect();
}

void eCameraBinsDraw::SwitchCamera(eCamera* camera, cTarget& selected) {
    eVideoPlatform::SetTransforms(camera);
    // The new camera's fog only where the layer drawn has fog: a switch inside layer 4, say, must
    // not turn fog on for its overlays.
    eVideoPlatform::SetFog(LayerHasFog(s_nLastLayer) ? camera : nullptr);
    eRenderTarget* target = eRenderTarget::FromHandle(camera->GetRenderTarget());
    if (target != eRenderTarget::GetSelected() && target != selected.m_pSelected) {
        if (selected.m_pSelected) selected.m_pSelected->Deselect();
        if (target) target->Select(cHandle(), false, false, 0, nullptr);
        selected.m_pSelected = target;
    }
    eVideoPlatform::SetViewport(&camera->GetViewport());
    s_pCamera = camera;
    s_pLastGeom = nullptr;
}

void eCameraBinsDraw::SwitchLayer(const eDrawInfo& entry, int layer) {
    eVideoPlatform::SetFog(LayerHasFog(layer) ? entry.m_pCamera : nullptr);
    if (layer == 4 || layer == 5) {
        // Only the start of a run of shadow layers clears the stenciling target: a second layer
        // adds its volumes to what the first drew there.
        if (s_nStencilSwitches == 0) eVideoPlatform::ClearStencil(false);
        ++s_nStencilSwitches;
    } else {
        s_nStencilSwitches = 0;
    }
    s_nLastLayer = layer;
}

void eCameraBinsDraw::ApplyKey(uint16_t key, uint32_t binMask) {
    eVideoPlatform::SetAlphaBlend(eDrawInfo::NeedsBlending(key));
    eVideoPlatform::SetColorWriteAlpha(
        (key & eDrawInfo::SF_WRITEALPHA) || !(binMask & eCameraBins::BIN_SCREEN), false);
    s_nLastKey = key;
}

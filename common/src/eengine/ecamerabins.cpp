/*
 * Collects draw entries for a set of cameras, sorts them and draws them with fewer state changes.
 * AddCamera sets the viewport for the entries added after it, and the two Add methods fill the
 * entries and the layer counts through CreateEntry. Draw then walks the entries in order and
 * switches camera, layer, key and shader only where they differ from what was last set. That
 * record of the last state is reset at the start of each Draw.
 */
#include "eengine/ecamerabins.h"

#include "ccore/cassert.h"
#include "ccore/cobject.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csort.h"
#include "eengine/egeom.h"
#include "eengine/egeommtl.h"
#include "eengine/erendertarget.h"
#include "eengine/evertexshader_pc.h"
#include "eengine/evideo.h"
#include "eengine/evideo_pc.h"

namespace {

// The layers the layer counts have room for; key bits 9-11 can also hold 7.
constexpr int COUNTED_LAYERS = eGeomMtl::MAX_LAYERS;

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool LayerHasFog(int layer) { return layer >= 1 && layer <= 3; }

// A serial, unlike an address, does not depend on where an object lies in memory; null counts as
// 0.
uint32_t SerialOf(const eVertexShader* shader) { return shader ? shader->GetSerial() : 0; }
uint32_t SerialOf(const eGeomMtl* material) { return material ? material->GetSerial() : 0; }

// value x scale truncated toward zero, held in the field's range.
template <class T>
T Truncated(float value, float scale, float lo, float hi) {
    // At a scale of 5 a depth of 12.5 is held as 62, while 7000 would be 35000 and is held at
    // 32767.
    const float scaled = value * scale;
    if (!(scaled > lo)) return static_cast<T>(lo);  // NaN too
    if (scaled > hi) return static_cast<T>(hi);
    return static_cast<T>(scaled);
}

}  // namespace

int eDrawInfo::Compare(const eDrawInfo& a, const eDrawInfo& b) {
    if (a.m_nViewport != b.m_nViewport) return Order(a.m_nViewport, b.m_nViewport);
    // Layer 0 is drawn in the order its entries were added, whatever their keys.
    if (a.GetLayer() == 0 && b.GetLayer() == 0) return Order(a.m_nSequence, b.m_nSequence);
    if (a.m_nKey != b.m_nKey) return Order(a.m_nKey, b.m_nKey);
    // The keys are equal here, so one entry's flag speaks for both. Equal depths compare as equal,
    // and the order between them is left to the sort.
    if (a.m_nKey & SF_DEPTHSORT) return Order(a.m_nDepth, b.m_nDepth);
    // From here on the order only brings entries of like texture, shader, material and geometry
    // together.
    if (a.m_nTextureIndex != b.m_nTextureIndex) return Order(a.m_nTextureIndex, b.m_nTextureIndex);
    if (a.m_pVertexShader != b.m_pVertexShader)
        return Order(SerialOf(a.m_pVertexShader), SerialOf(b.m_pVertexShader));
    if (a.m_pMaterial != b.m_pMaterial) return Order(SerialOf(a.m_pMaterial), SerialOf(b.m_pMaterial));
    if (a.m_pGeom != b.m_pGeom) return Order(a.m_pGeom->GetSerial(), b.m_pGeom->GetSerial());
    return Order(a.m_nSubIndex, b.m_nSubIndex);
}

eCameraBins::eCameraBins(uint32_t binMask, eWorld* world)
    : m_pWorld(world), m_nBinMask(static_cast<uint16_t>(binMask)) {}

void eCameraBins::AddCamera(eCamera* camera, int viewport) {
    cASSERTEXPR(m_nCameras < MAX_CAMERAS, "m_nCameras < MAX_CAMERAS", nullptr);
    cASSERTEXPR(camera != nullptr, "pCamera != NULL", nullptr);
    cASSERTEXPR(viewport >= 0 && viewport < MAX_VIEWPORTS, "nViewport >= 0 && nViewport < MAX_VIEWPORTS",
                nullptr);
    if (m_nCameras >= MAX_CAMERAS || !camera || viewport < 0 || viewport >= MAX_VIEWPORTS) return;
    // Entries made from now on get this viewport, until the next camera is added.
    m_nViewport = viewport;
    m_pCameras[m_nCameras] = camera;
    m_screenCameras[m_nCameras].SetScreenOrtho(camera);
    ++m_nCameras;
}

eDrawInfo* eCameraBins::AddDrawInfo(eGeomMtl* material, eVertexShader* shader, uint32_t binBits, uint16_t key,
                                    eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                                    float fade) {
    // Null is a normal result: the entry's bins are not among those of this object, or its
    // material is never drawn.
    if (!(binBits & m_nBinMask)) return nullptr;
    int layer = DEFAULT_LAYER;
    if (material) {
        if (material->m_nFlags & eGeomMtl::GMF_NEVERDRAWN) return nullptr;
        if (material->m_nFlags & eGeomMtl::GMF_DESTALPHA) key |= eDrawInfo::SF_WRITEALPHA;
        // Without a material this flag is not added and the layer stays DEFAULT_LAYER.
        if (!(material->m_nFlags & eGeomMtl::GMF_ALPHATEST)) key |= eDrawInfo::SF_OPAQUE;
        layer = material->m_nLayer;
    }
    return CreateEntry(material, shader, key, layer, camera, geom, subIndex, depth, alpha, fade);
}

eDrawInfo* eCameraBins::AddScreenDrawInfo(eGeomMtl* material, eVertexShader* shader, uint16_t key, int layer,
                                          eCamera* camera, eGeom* geom, uint16_t subIndex, float depth,
                                          float alpha, float fade) {
    // Skips the bin mask and the material's flags; the caller gives key and layer.
    return CreateEntry(material, shader, key, layer, camera, geom, subIndex, depth, alpha, fade);
}

eDrawInfo* eCameraBins::CreateEntry(eGeomMtl* material, eVertexShader* shader, uint16_t key, int layer,
                                    eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                                    float fade) {
    if (m_nCount >= MAX_ENTRIES) {
        cREPORT("Draw Bin Fill!");
        return nullptr;
    }
    cASSERTEXPR(camera != nullptr && geom != nullptr, "( pCamera != NULL ) && ( pGeom != NULL )", nullptr);
    // Tested before a slot is taken, so a refused entry leaves no gap.
    if (!camera || !geom) return nullptr;
    eDrawInfo& entry = m_entries[m_nCount++];
    // The override beats the layer given by a caller or a material.
    if (m_bOverrideLayer) layer = m_nOverrideLayer;
    entry.m_nKey = key;
    entry.SetLayer(layer);
    // A layer the counts have no room for (7, or a bad material's) is drawn but not counted.
    if (layer >= 0 && layer < COUNTED_LAYERS) ++m_nLayerCounts[layer][m_nViewport];
    if (alpha < 1.0f) entry.m_nKey |= eDrawInfo::SF_FADED;
    entry.m_nTextureIndex = 0;
    if (material) {
        if (material->m_nBlendMode != 0) entry.m_nKey |= eDrawInfo::SF_BLENDED;
        const cHandle& texture = material->m_hTextures[0];
        if (texture.Get()) entry.m_nTextureIndex = static_cast<uint16_t>(texture.GetIndex());
    }
    entry.m_pVertexShader = shader;
    entry.m_nSubIndex = subIndex;
    entry.m_pMaterial = material;
    entry.m_pGeom = geom;
    entry.m_pCamera = camera;
    entry.m_fAlpha = alpha;
    entry.m_nViewport = static_cast<uint8_t>(m_nViewport);
    entry.m_nDepth = Truncated<int16_t>(depth, 5.0f, -32768.0f, 32767.0f);
    entry.m_nFade = Truncated<uint8_t>(fade, 255.0f, 0.0f, 255.0f);
    // The count has already gone up, so the sequence starts at 1.
    entry.m_nSequence = static_cast<uint16_t>(m_nCount);
    return &entry;
}

// Gives the screen camera that AddCamera set up for this camera, or null if it was not added.
eCamera* eCameraBins::FindScreenCamera(const eCamera* camera) {
    for (int i = 0; i < m_nCameras; ++i)
        if (m_pCameras[i] == camera) return &m_screenCameras[i];
    return nullptr;
}

int eCameraBins::GetLayerCount(int layer, int viewport) const {
    cASSERTEXPR(layer >= 0 && layer < eGeomMtl::MAX_LAYERS, "nLayer >= 0 && nLayer < eGeomMtl::MAX_LAYERS",
                nullptr);
    // Matches the range CreateEntry counts in, so layer 7 gives 0 here although its entries are
    // drawn.
    if (layer < 0 || layer >= COUNTED_LAYERS || viewport < 0 || viewport >= MAX_VIEWPORTS) return 0;
    return m_nLayerCounts[layer][viewport];
}

void eCameraBins::Sort() { QuickSort(m_entries, static_cast<unsigned int>(m_nCount), &eDrawInfo::Compare); }

void eCameraBins::Draw(bool sort) {
    if (m_nCount == 0) return;
    if (sort) {
        static cProfileGroup s_profile("Sort");
        cProfileScope scope(&s_profile);
        Sort();
    }
    // Forgetting the last state makes the first entry set its camera and layer afresh, whatever an
    // earlier Draw left behind.
    s_pCamera = nullptr;
    s_pLastGeom = nullptr;
    s_pVertexShader = nullptr;
    s_nLastKey = 0xFFFF;
    s_nLastLayer = -1;
    eVideo::s_nStats[eVideo::STAT_DRAW_INFOS] += m_nCount;
    s_nStencilSwitches = 0;
    for (int i = 0; i < m_nCount; ++i) {
        eDrawInfo& entry = m_entries[i];
        // Camera before layer: SwitchCamera picks the fog from the last layer, and SwitchLayer
        // then corrects it if the layer changes too.
        if (entry.m_pCamera != s_pCamera) SwitchCamera(entry.m_pCamera);
        const int layer = entry.GetLayer();
        if (layer != s_nLastLayer) SwitchLayer(entry, layer);
        if (entry.m_pMaterial) entry.m_pMaterial->Select(entry.m_pCamera, m_pWorld);
        if (entry.m_nKey != s_nLastKey) ApplyKey(entry.m_nKey);
        // Must follow ApplyKey, which sets the same state from the key and could turn alpha
        // writing off.
        if (m_pRenderTarget && m_pRenderTarget->m_bWriteAlpha)
            eVideoPlatform::SetColorWriteAlpha(true, false);
        if (entry.m_pVertexShader && entry.m_pVertexShader != s_pVertexShader) {
            eVertexShader::Set(entry.m_pCamera, entry.m_pVertexShader);
            s_pVertexShader = entry.m_pVertexShader;
        }
        entry.m_pGeom->Draw(entry);
        s_pLastGeom = entry.m_pGeom;
    }
    eMaterial::EndCurrent();
    if (m_pRenderTarget) {
        m_pRenderTarget->Deselect();
        m_pRenderTarget = nullptr;
    }
}

void eCameraBins::SwitchCamera(eCamera* camera) {
    eVideoPlatform::SetTransforms(camera);
    // The new camera's fog only where the layer drawn has fog: a switch inside layer 4, say, must
    // not turn fog on for its overlays.
    eVideoPlatform::SetFog(LayerHasFog(s_nLastLayer) ? camera : nullptr);
    eRenderTarget* target = eRenderTarget::FromHandle(camera->GetRenderTarget());
    // A target already selected elsewhere is drawn to but not taken over, so Draw does not
    // deselect it at the end.
    if (target != eRenderTarget::GetSelected() && target != m_pRenderTarget) {
        if (m_pRenderTarget) m_pRenderTarget->Deselect();
        if (target) target->Select(cHandle(), false, false, 0, nullptr);
        m_pRenderTarget = target;
    }
    eVideoPlatform::SetViewport(&camera->GetViewport());
    s_pCamera = camera;
    s_pLastGeom = nullptr;
}

void eCameraBins::SwitchLayer(const eDrawInfo& entry, int layer) {
    eVideoPlatform::SetFog(LayerHasFog(layer) ? entry.m_pCamera : nullptr);
    // The first switch in a run of layers 4 and 5 passes false, later ones true, and any other
    // layer ends the run. Layers 3, 4, 5 give false for 4 and true for 5.
    if (layer == 4 || layer == 5) {
        eVideoPlatform::ClearStencil(s_nStencilSwitches != 0);
        ++s_nStencilSwitches;
    } else {
        s_nStencilSwitches = 0;
    }
    s_nLastLayer = layer;
}

void eCameraBins::ApplyKey(uint16_t key) {
    eVideoPlatform::SetAlphaBlend(eDrawInfo::NeedsBlending(key));
    // Alpha is written for entries that ask for it, and for all entries when the bins do not
    // include BIN_SCREEN.
    eVideoPlatform::SetColorWriteAlpha((key & eDrawInfo::SF_WRITEALPHA) || !(m_nBinMask & BIN_SCREEN), false);
    s_nLastKey = key;
}

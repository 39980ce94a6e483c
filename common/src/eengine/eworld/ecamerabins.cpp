/*
 * Gathers the draw entries of one pass into a fixed array, each with a packed key, a truncated
 * depth and a fade byte. Instances live in a static stack of slots, so nested passes must release
 * in the reverse order of their acquires. AddCamera comes before the adds for its view, because it
 * sets the viewport that later entries record and are counted under. AddDrawInfo and
 * AddScreenDrawInfo read different kinds of material and then share CreateEntry, which returns
 * null when it refuses an entry.
 */
#include "eengine/eworld/ecamerabins.h"

#include <new>

#include "ccore/cassert.h"

namespace {

// Raw bytes, so no constructor runs before Acquire. s_nNestingDepth is both the number of live
// slots and the index of the next free one.
alignas(eCameraBins) unsigned char s_nestedStorage[eCameraBins::MAX_NESTING][sizeof(eCameraBins)];

// value x scale truncated toward zero, held in the field's range.
template <class T>
T Truncated(float value, float scale, float lo, float hi) {
    // With scale 255, a value of 0.5 gives 127.5 and is stored as 127. The range tests come before
    // the cast because converting an out-of-range float to an integer is undefined.
    const float scaled = value * scale;
    if (!(scaled > lo)) return static_cast<T>(lo);  // NaN too
    if (scaled > hi) return static_cast<T>(hi);
    return static_cast<T>(scaled);
}

}  // namespace

eCameraBins::eCameraBins(uint32_t binMask, eWorld* world)
    : m_pWorld(world), m_nBinMask(static_cast<uint16_t>(binMask)) {}

eCameraBins* eCameraBins::Acquire(uint32_t binMask, eWorld* world) {
    cASSERTEXPR(s_nNestingDepth < MAX_NESTING, "s_nNestingDepth < MAX_NESTING", nullptr);
    // A null result leaves the depth as it was, so no Release is owed for it; one made anyway
    // would destroy the enclosing pass's instance.
    if (s_nNestingDepth >= MAX_NESTING) return nullptr;
    return new (s_nestedStorage[s_nNestingDepth++]) eCameraBins(binMask, world);
}

void eCameraBins::Release() {
    cASSERTEXPR(s_nNestingDepth > 0, "s_nNestingDepth > 0", nullptr);
    if (s_nNestingDepth <= 0) return;
    // The depth goes down first, so that it indexes the newest live slot: at depth 2, slot 1 is
    // destroyed.
    --s_nNestingDepth;
    std::launder(reinterpret_cast<eCameraBins*>(s_nestedStorage[s_nNestingDepth]))->~eCameraBins();
}

void eCameraBins::AddCamera(eCamera* camera, int viewport) {
    cASSERTEXPR(m_nCameras < MAX_CAMERAS, "m_nCameras < MAX_CAMERAS", nullptr);
    cASSERTEXPR(camera != nullptr, "pCamera != NULL", nullptr);
    cASSERTEXPR(viewport >= 0 && viewport < MAX_VIEWPORTS, "nViewport >= 0 && nViewport < MAX_VIEWPORTS",
                nullptr);
    // A refused camera also leaves m_nViewport unchanged, so entries added next still go to the
    // previous viewport.
    if (m_nCameras >= MAX_CAMERAS || !camera || viewport < 0 || viewport >= MAX_VIEWPORTS) return;
    m_nViewport = viewport;
    m_pCameras[m_nCameras] = camera;
    // The screen camera shares its index with the source camera; FindScreenCamera relies on the
    // two arrays staying parallel.
    m_screenCameras[m_nCameras].SetScreenOrtho(camera);
    ++m_nCameras;
}

eCameraBins::MaterialDraw eCameraBins::ReadScreenMaterial(eMaterial* material) {
    MaterialDraw drawn;
    // No material yields the default MaterialDraw, and the entry is still made from it.
    if (!material) return drawn;
    cASSERTEXPR(s_pScreenMaterialReader != nullptr, "s_pScreenMaterialReader != NULL", nullptr);
    if (s_pScreenMaterialReader) s_pScreenMaterialReader(material, drawn);
    return drawn;
}

// Both adds' tail, inlined into each: the entry is written once, field by field in its own
// order, with its whole key made before the store.
inline eDrawInfo* eCameraBins::CreateEntry(const MaterialDraw& drawn, uint16_t key, int layer,
                                           eVertexShader* shader, eCamera* camera, eGeom* geom,
                                           uint16_t subIndex, float depth, float alpha, float fade) {
    // The limit and pointer tests run before any count changes, so a refused entry leaves the
    // layer counts and m_nCount alone.
    const int count = m_nCount;
    if (count >= MAX_ENTRIES) {
        cREPORT("Draw Bin Fill!");
        return nullptr;
    }
    cASSERTEXPR(camera != nullptr && geom != nullptr, "( pCamera != NULL ) && ( pGeom != NULL )", nullptr);
    if (!camera || !geom) return nullptr;
    // The override is applied before both the count and the key, so the two agree on the layer.
    if (m_bOverrideLayer) layer = m_nOverrideLayer;
    // A layer the counts have no room for (7, or a bad material's) is drawn but not counted.
    if (static_cast<unsigned>(layer) < static_cast<unsigned>(MAX_LAYERS))
        ++m_nLayerCounts[layer][m_nViewport];
    // The mask keeps an out-of-range layer from spilling into the key's other bits.
    uint32_t fullKey = key |
                       ((static_cast<uint32_t>(layer) << eDrawInfo::LAYER_SHIFT) & eDrawInfo::SF_LAYER_MASK) |
                       drawn.nBlendKey;
    // Alpha alone decides this bit. The separate fade value is just stored in m_nFade.
    if (alpha < 1.0f) fullKey |= eDrawInfo::SF_FADED;
    m_nCount = count + 1;
    eDrawInfo& entry = m_entries[count];
    entry.m_nKey = static_cast<uint16_t>(fullKey);
    entry.m_nTextureIndex = drawn.nTextureIndex;
    entry.m_nSubIndex = subIndex;
    entry.m_nViewport = static_cast<uint8_t>(m_nViewport);
    entry.m_nFade = Truncated<uint8_t>(fade, 255.0f, 0.0f, 255.0f);
    entry.m_pVertexShader = shader;
    entry.m_pMaterial = drawn.pMaterial;
    entry.m_pGeom = geom;
    entry.m_pCamera = camera;
    entry.m_fAlpha = alpha;
    // Sequence numbers start at 1 and follow the order of adding: the entry at index 0 gets 1.
    entry.m_nSequence = static_cast<uint16_t>(count + 1);
    // Depth is kept in fifths of a unit: 12.34 becomes 61.7 and is stored as 61. Depths beyond
    // 6553.4 all become 32767 and can't be told apart.
    entry.m_nDepth = Truncated<int16_t>(depth, 5.0f, -32768.0f, 32767.0f);
    return &entry;
}

eDrawInfo* eCameraBins::AddDrawInfo(eGeomMtl* material, eVertexShader* shader, uint32_t binBits, uint16_t key,
                                    eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                                    float fade) {
    // One shared bit is enough to pass: bits 0x6 pass a mask of 0x4, bits 0x3 don't. Testing first
    // saves reading a material that this pass won't draw.
    if (!(binBits & m_nBinMask)) return nullptr;
    MaterialDraw drawn;
    if (material) {
        cASSERTEXPR(s_pMaterialReader != nullptr, "s_pMaterialReader != NULL", nullptr);
        if (s_pMaterialReader) s_pMaterialReader(material, drawn);
        if (drawn.bNeverDrawn) return nullptr;
    }
    return CreateEntry(drawn, static_cast<uint16_t>(key | drawn.nFlagKey), drawn.nLayer, shader, camera, geom,
                       subIndex, depth, alpha, fade);
}

eDrawInfo* eCameraBins::AddScreenDrawInfo(eMaterial* material, eVertexShader* shader, uint16_t key, int layer,
                                          eCamera* camera, eGeom* geom, uint16_t subIndex, float depth,
                                          float alpha, float fade) {
    return CreateEntry(ReadScreenMaterial(material), key, layer, shader, camera, geom, subIndex, depth, alpha,
                       fade);
}

// Compares pointers and returns the first match, or null for a camera that AddCamera hasn't taken.
eCamera* eCameraBins::FindScreenCamera(const eCamera* camera) {
    for (int i = 0; i < m_nCameras; ++i)
        if (m_pCameras[i] == camera) return &m_screenCameras[i];
    return nullptr;
}

int eCameraBins::GetLayerCount(int layer, int viewport) const {
    cASSERTEXPR(layer >= 0 && layer < MAX_LAYERS, "nLayer >= 0 && nLayer < eGeomMtl::MAX_LAYERS", nullptr);
    // A viewport out of range isn't asserted on; it simply counts as having no entries.
    if (layer < 0 || layer >= MAX_LAYERS || viewport < 0 || viewport >= MAX_VIEWPORTS) return 0;
    return m_nLayerCounts[layer][viewport];
}

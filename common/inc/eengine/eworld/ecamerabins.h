#pragma once
// The per-pass draw list: culling adds one eDrawInfo per visible piece of geometry (its material,
// geom and camera, and a 16-bit state key). The video layer's half (eCameraBinsDraw,
// ecamerabinsdraw.h) sorts the entries so that state changes are few and submits them. One list
// serves a frame of up to four viewport cameras or one special pass. Main thread only.
//
// What an entry takes from its material (eGeomMtl, or for screen entries any eMaterial: both the
// renderer's classes) comes through readers that the renderer installs at start-up; the world's
// cull needs none of it.
//
// The entries are held inline (32,768 of them, about 1.5 MB): a list lives in a member or in the
// nesting storage (Acquire), never on a stack.

#include <cstdint>

#include "eengine/eworld/ecamera.h"

class eGeom;
class eGeomMtl;
class eMaterial;
class eVertexShader;
class eWorld;

class eDrawInfo {
public:
    // m_nKey bits.
    static constexpr uint16_t SF_MULTIPASS_MASK = 0x0003;  // base pass 0, extra passes 1 and 2
    static constexpr uint16_t SF_MAX_MULTPASS = 3;
    static constexpr uint16_t SF_OPAQUE = 0x0004;
    static constexpr uint16_t SF_WRITEALPHA = 0x0008;
    static constexpr uint16_t SF_FADED = 0x0010;
    static constexpr uint16_t SF_BLENDED = 0x0020;
    static constexpr uint16_t SF_LIGHT = 0x0040;  // dynamic lights and projectors
    static constexpr uint16_t SF_DEPTHSORT = 0x0080;
    static constexpr uint16_t SF_SCREEN = 0x0100;
    static constexpr int LAYER_SHIFT = 9;
    static constexpr uint16_t SF_LAYER_MASK = 0x0E00;

    // Key bits 9-11.
    int GetLayer() const { return (m_nKey & SF_LAYER_MASK) >> LAYER_SHIFT; }
    // Ors the layer into bits 9-11.
    void SetLayer(int layer) {
        m_nKey = static_cast<uint16_t>(m_nKey | ((layer << LAYER_SHIFT) & SF_LAYER_MASK));
    }
    // Ors the pass mode into the pass bits (shadows draw in mode 3).
    void SetPassMode(int mode) { m_nKey = static_cast<uint16_t>(m_nKey | (mode & SF_MULTIPASS_MASK)); }
    // Layer 0, faded or blended.
    bool NeedsBlending() const { return NeedsBlending(m_nKey); }
    static bool NeedsBlending(uint16_t key) {
        return (key & SF_LAYER_MASK) == 0 || (key & (SF_FADED | SF_BLENDED)) != 0;
    }
    bool WritesAlpha() const { return (m_nKey & SF_WRITEALPHA) != 0; }

    uint16_t m_nKey;
    uint16_t m_nTextureIndex;
    uint16_t m_nSubIndex;
    uint8_t m_nViewport;
    uint8_t m_nFade;  // fade x 255
    eVertexShader* m_pVertexShader;
    eMaterial* m_pMaterial;
    eGeom* m_pGeom;
    eCamera* m_pCamera;
    float m_fAlpha;
    uint16_t m_nSequence;  // the entry count after adding, from 1
    int16_t m_nDepth;      // depth x 5
};
static_assert(sizeof(eDrawInfo) <= 48, "entries stay small: the list holds 32,768 of them");

class eCameraBins {
public:
    static constexpr int MAX_ENTRIES = 0x8000;
    static constexpr int MAX_CAMERAS = 4;
    static constexpr int MAX_VIEWPORTS = 5;
    static constexpr int DEFAULT_LAYER = 2;
    // The layers a material can name (eGeomMtl::MAX_LAYERS); each has its counts.
    static constexpr int MAX_LAYERS = 7;
    static constexpr uint32_t DEFAULT_RENDER_FLAGS = 0xFFFF1FFF;
    // Bins of geoms and materials without bins of their own: every bin but the screen's.
    static constexpr uint32_t ALL_BINS = 0x7F;
    static constexpr uint32_t BIN_SCREEN = 0x80;
    // Render switch: every geom is offered to a list whatever its bin bits.
    static constexpr uint32_t RENDER_ALL_BINS = 0x2000;

    // What an entry takes from its material.
    struct MaterialDraw {
        bool bNeverDrawn = false;
        uint16_t nFlagKey = 0;   // SF_WRITEALPHA for destination alpha, SF_OPAQUE without alpha test
        uint16_t nBlendKey = 0;  // SF_BLENDED for a blend mode other than opaque
        int nLayer = DEFAULT_LAYER;
        uint16_t nTextureIndex = 0;      // the handle index of its first texture; 0 without one
        eMaterial* pMaterial = nullptr;  // the entry's material, as the renderer's base class
    };
    using MaterialReader = void (*)(eGeomMtl* material, MaterialDraw& out);
    // A screen entry's part: the blend key and the texture index, no geom-material field.
    using ScreenMaterialReader = void (*)(eMaterial* material, MaterialDraw& out);

    // Empty, override off with layer 2, no cameras, viewport 0.
    eCameraBins(uint32_t binMask, eWorld* world);
    eCameraBins(const eCameraBins&) = delete;
    eCameraBins& operator=(const eCameraBins&) = delete;

    // The passes drawn inside the frame's drawing, one inside another (a light inside a reflection
    // inside a reflection), that can each hold a list at once.
    static constexpr int MAX_NESTING = 4;

    // A list from the program-wide storage of the next nesting depth, made with the mask and world;
    // null, with the assertion "s_nNestingDepth < MAX_NESTING", when every depth is taken.
    static eCameraBins* Acquire(uint32_t binMask, eWorld* world);
    // Destroys the list the last Acquire handed out and frees its depth.
    static void Release();
    // The depths taken.
    static int GetNestingDepth() { return s_nNestingDepth; }

    // Stores the camera for the viewport with its screen camera, and makes the viewport current
    // for new entries. A fifth camera is reported and not stored.
    void AddCamera(eCamera* camera, int viewport);
    // A new entry, or null: bins outside the mask, a full list ("Draw Bin Fill!") or a material
    // that is never drawn. The layer is the material's (2 without one) or the override's. A material
    // before the renderer installed its reader asserts "s_pMaterialReader != NULL" and counts as
    // none.
    eDrawInfo* AddDrawInfo(eGeomMtl* material, eVertexShader* shader, uint32_t binBits, uint16_t key,
                           eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                           float fade);
    // A new entry in the caller's layer, without the mask test or material flags; null when full.
    // The material (any eMaterial: sprite materials are no geom materials) gives only its blend key
    // and texture index.
    eDrawInfo* AddScreenDrawInfo(eMaterial* material, eVertexShader* shader, uint16_t key, int layer,
                                 eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                                 float fade);
    // While override is set every new entry takes the layer.
    void SetSortMode(bool override, int layer) {
        m_bOverrideLayer = override;
        m_nOverrideLayer = layer;
    }
    // The screen camera of a stored viewport camera; null for any other.
    eCamera* FindScreenCamera(const eCamera* camera);
    // Entries added in the layer for the viewport.
    int GetLayerCount(int layer, int viewport) const;
    uint32_t GetBinMask() const { return m_nBinMask; }
    // True when a geom with these bin bits is offered to the list: a bit shared with the mask, or
    // the RENDER_ALL_BINS switch on.
    bool TakesBins(uint32_t binBits) const {
        return (binBits & m_nBinMask) != 0 || (s_nRenderFlags & RENDER_ALL_BINS) != 0;
    }
    int GetViewportIndex() const { return m_nViewport; }
    int GetCount() const { return m_nCount; }
    int GetCameraCount() const { return m_nCameras; }
    eWorld* GetWorld() const { return m_pWorld; }
    const eDrawInfo& GetEntry(int i) const { return m_entries[i]; }
    // The entries in place, for the submission to sort and draw.
    eDrawInfo* GetEntries() { return m_entries; }

    // The process-wide render switches; only the map's debugging switches change them.
    static uint32_t GetRenderFlags() { return s_nRenderFlags; }
    static void SetRenderFlags(uint32_t flags) { s_nRenderFlags = flags; }

    // The renderer's start-up: how an entry reads its material.
    static void SetMaterialReader(MaterialReader reader) { s_pMaterialReader = reader; }
    static void SetScreenMaterialReader(ScreenMaterialReader reader) { s_pScreenMaterialReader = reader; }

private:
    // A screen material's part of an entry; the defaults without a material.
    static MaterialDraw ReadScreenMaterial(eMaterial* material);
    // The shared tail of both adds; key already holds the caller's and the material's flag bits.
    eDrawInfo* CreateEntry(const MaterialDraw& drawn, uint16_t key, int layer, eVertexShader* shader,
                           eCamera* camera, eGeom* geom, uint16_t subIndex, float depth, float alpha,
                           float fade);

    eWorld* m_pWorld;
    uint16_t m_nBinMask;
    int m_nCount = 0;
    bool m_bOverrideLayer = false;
    int m_nOverrideLayer = DEFAULT_LAYER;
    int m_nCameras = 0;
    eCamera* m_pCameras[MAX_CAMERAS] = {};
    eCamera m_screenCameras[MAX_CAMERAS];
    int m_nLayerCounts[MAX_LAYERS][MAX_VIEWPORTS] = {};
    int m_nViewport = 0;
    eDrawInfo m_entries[MAX_ENTRIES];

    static inline uint32_t s_nRenderFlags = DEFAULT_RENDER_FLAGS;
    static inline MaterialReader s_pMaterialReader = nullptr;
    static inline int s_nNestingDepth = 0;
    static inline ScreenMaterialReader s_pScreenMaterialReader = nullptr;
};

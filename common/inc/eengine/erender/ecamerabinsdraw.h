#pragma once
// The video layer's half of the draw lists (eCameraBins): Draw sorts a list's entries so that state
// changes are few and submits them in order, switching camera, fog, layer, material, blend state,
// alpha writes, vertex shader and render target only where the order crosses a change; the
// draw-state cache that every list shares; and the reader through which a list takes its entries'
// material data, installed at start-up. Main thread only.

#include <cstdint>

class eCamera;
class eCameraBins;
class eDrawInfo;
class eGeom;
class eRenderTarget;
class eVertexShader;

class eCameraBinsDraw {
public:
    eCameraBinsDraw() = delete;

    // Ascending: viewport; layer 0 by order of adding; key; depth for depth-sorted keys; then
    // texture index, vertex shader, material and geom (by construction serial) and sub-index.
    static int Compare(const eDrawInfo& a, const eDrawInfo& b);
    // Sorts the list's entries with SortEntries.
    static void Sort(eCameraBins& bins);
    // The order QuickSort under Compare gives, ties included: the same QuickSort run over keys made
    // once per entry (each comparison then a few integer compares), the entries moved once at the end.
    static void SortEntries(eDrawInfo* entries, int count);
    // Sorts when asked, then submits every entry of the list (see above); ends the last material.
    static void Draw(eCameraBins& bins, bool sort);

    // The draw-state cache shared by every list. The next entry re-applies blending and alpha
    // writes.
    static void InvalidateKey() { s_nLastKey = 0xFFFF; }
    // The next entry with a vertex shader binds it.
    static void InvalidateVertexShader() { s_pVertexShader = nullptr; }
    // The geom of the entry drawn last; null at the start of a Draw and after a camera switch.
    static eGeom* GetLastGeom() { return s_pLastGeom; }
    static void InvalidateLastGeom() { s_pLastGeom = nullptr; }

    // The renderer's start-up: the lists read their materials' flags, layer, blend mode and first
    // texture through it.
    static void InstallMaterialReader();

private:
    // The render target a Draw has selected, kept across its camera switches.
    struct cTarget {
        eRenderTarget* m_pSelected = nullptr;
    };
    static void SwitchCamera(eCamera* camera, cTarget& target);
    static void SwitchLayer(const eDrawInfo& entry, int layer);
    static void ApplyKey(uint16_t key, uint32_t binMask);

    static inline eCamera* s_pCamera = nullptr;
    static inline eGeom* s_pLastGeom = nullptr;
    static inline eVertexShader* s_pVertexShader = nullptr;
    static inline uint16_t s_nLastKey = 0xFFFF;
    static inline int s_nLastLayer = -1;
    static inline int s_nStencilSwitches = 0;
};

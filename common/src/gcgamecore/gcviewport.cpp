/*
 * Keeps the fixed set of viewports and forwards updates, drawing and dialog calls to the one
 * global UI. CreateAll supplies the array behind s_pViewports; while that pointer is null, the
 * loops here end at once.
 */
#include "gcgamecore/gcviewport.h"

#include "gcgamecore/gcui.h"
#include "mmath/mmatrix4.h"

void gcViewport::CreateAll() {
    // A function-local static is built once, on the first call, so a repeated CreateAll keeps the
    // same viewports and their state.
    static gcViewport s_aViewports[MAX_VIEWPORTS];
    s_pViewports = s_aViewports;
}

gcViewport* gcViewport::FindByCamera(const gcEntity* entity) {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_bActive && s_pViewports[i].m_Camera.TargetsEntity(entity))
            return &s_pViewports[i];
    return nullptr;
}

void gcViewport::ResetAll() {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i) {
        s_pViewports[i].m_Camera.Reset();
        s_pViewports[i].m_bActive = false;
    }
    gcUI::GetGlobal().Reset();
}

void gcViewport::SetLayout(int layout) {
    s_nLayout = layout;
    // The count rises even when the layout number is unchanged.
    ++s_nLayoutCount;
}

void gcViewport::UpdateAll(cTime dt) { gcUI::GetGlobal().Update(dt); }
void gcViewport::DrawAll() { gcUI::GetGlobal().Draw(nullptr); }
void gcViewport::UpdateCursor() {}
void gcViewport::CloseAndResetDialogs() { gcUI::GetGlobal().CloseAllDialogs(); }
void gcViewport::OnPoolReset(cMemPool*, uint32_t) {}

// TODO(viewports): the map run's calls.
void gcViewport::SetWorld(eWorld* world) {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        s_pViewports[i].m_Camera.GetView().SetWorld(world, nullptr);
}
// Matrices are packed, so out[0] may belong to viewport 1 when viewport 0 is inactive; out needs
// room for MAX_VIEWPORTS entries.
int gcViewport::CollectCameraMatrices(mMatrix4* out) {
    int count = 0;
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_bActive && s_pViewports[i].IsWorldVisible())
            out[count++] = s_pViewports[i].m_Camera.GetView().GetCameraToWorld();
    return count;
}
gcUIDialog* gcViewport::GetPausingDialog() { return gcUI::GetGlobal().GetPausingDialog(); }

#pragma once
// The game's viewports: their cameras, the split-screen layout and the interface layer of each.
//
// TODO(viewports): the viewport records' views, layouts and drawing; until they exist each of the
// five holds its camera and an active flag, keeps only the layout and draws nothing.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/ctime.h"
#include "gcgamecore/gccamera.h"

class cMemPool;
class eWorld;
class gcEntity;
class gcUIDialog;
class mMatrix4;

class gcViewport {
public:
    static constexpr int MAX_VIEWPORTS = 5;

    // Makes the viewport records once, before the first game.
    static void CreateAll();
    // The viewport of the index; null while the records are not made.
    static gcViewport* Get(int index) {
        cASSERTEXPR(index >= 0 && index < MAX_VIEWPORTS,
                    "( nViewport >= 0 ) && ( nViewport < MAX_VIEWPORTS )", nullptr);
        return s_pViewports && index >= 0 && index < MAX_VIEWPORTS ? &s_pViewports[index] : nullptr;
    }
    // The first active viewport whose camera's top state targets the entity; null when none.
    static gcViewport* FindByCamera(const gcEntity* entity);
    // Every viewport back to its start state, and the interface with them.
    static void ResetAll();
    // The split-screen layout, applied again to the current back buffer.
    static void SetLayout(int layout);
    static int GetLayout() { return s_nLayout; }
    // How often a layout was applied: the display operations apply the current one again.
    static int GetLayoutCount() { return s_nLayoutCount; }
    static void UpdateAll(cTime dt);
    // The viewports, then the global interface layer.
    static void DrawAll();
    // Shows or hides the mouse cursor after the focused dialogs.
    static void UpdateCursor();
    static void CloseAndResetDialogs();
    // Drops what the viewports hold in the pool; nothing here.
    static void OnPoolReset(cMemPool* pool, uint32_t mask);

    gcCamera* GetCamera() { return &m_Camera; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }

    // TODO(viewports): the map run's calls; until the viewport records exist every view shows the
    // world, the views take the world without camera effects, no view renders into a target and
    // only the global layer pauses.
    bool IsWorldVisible() const { return true; }
    static void SetWorld(eWorld* world);
    static int CollectCameraMatrices(mMatrix4* out);
    static void PrepareRenderTargetView() {}
    static gcUIDialog* GetPausingDialog();

private:
    static inline gcViewport* s_pViewports = nullptr;
    static inline int s_nLayout = 0;
    static inline int s_nLayoutCount = 0;

    gcCamera m_Camera;
    bool m_bActive = false;
};

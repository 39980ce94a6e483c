#pragma once
// The game's viewports: their cameras, the split-screen layout and the interface layer of each.
//
// TODO(viewports): the five viewport records; until they exist these keep only the layout and
// draw nothing.

#include <cstdint>

#include "ccore/ctime.h"

class cMemPool;

class gcViewport {
public:
    static constexpr int MAX_VIEWPORTS = 5;

    // Makes the viewport records once, before the first game.
    static void CreateAll();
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

private:
    static inline int s_nLayout = 0;
    static inline int s_nLayoutCount = 0;
};

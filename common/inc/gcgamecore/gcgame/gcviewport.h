#pragma once
// The game's viewports: a static table of MAX_VIEWPORTS records, each with its camera (whose
// engine view culls and draws the viewport and whose interface layer is the viewport's), an active
// flag and a world flag. Viewports 0 to 3 show the players' views in one of five split layouts;
// viewport 4 is a spare view that can draw into a render target. A global interface layer is drawn
// over all of them.
//
// Type "gcViewport", "Viewport", id 238, parent cBase. Its record is a version-1 block holding only
// the cBase part. Main thread only.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/cbase.h"
#include "ccore/ctime.h"
#include "eengine/ebase/eviewport.h"
#include "gcgamecore/gcgame/gccamera.h"

class cMemPool;
class eWorld;
class gcEntity;
class gcReplication;
class gcUIDialog;
class mMatrix4;

class gcViewport : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_VIEWPORTS = 5;
    // The viewports the split layouts place.
    static constexpr int MAX_SPLIT_VIEWPORTS = 4;
    // The spare view that may draw into a render target.
    static constexpr int RENDER_TARGET_VIEWPORT = 4;
    static constexpr int NUM_LAYOUTS = 5;
    // The render switch a layout change sets (eCameraBins' global mask).
    static constexpr uint32_t RENDER_SWITCH_LAYOUT = 0x8;
    // The static camera-effect slots of each view.
    static constexpr int MAX_STATICEFFECTS = 4;

    static cType* Type();

    // Inactive, with the world flag set.
    explicit gcViewport(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // "Viewport%i" with the index + 1.
    void GetName(char* out, int size) const override;
#endif
    // Version 1 only.
    bool Read(cFile& file, cMemPool* pool) override;
    // The engine view and both flags.
    void CopyFrom(const cBase* source) override;
    // The camera's own reset (its view's room and its interface layer).
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;

    // -- The table --
    // Makes the table once (later calls reuse it), then ResetAll; true.
    static bool CreateAll();
    // The table as not made yet: Get gives null until the next CreateAll. For a process that starts
    // its game over (tests).
    static void ForgetAll() { s_pViewports = nullptr; }
    // The viewport of the index; null while the table is not made or outside the table.
    static gcViewport* Get(int index) {
        cASSERTEXPR(index >= 0 && index < MAX_VIEWPORTS,
                    "( nViewport >= 0 ) && ( nViewport < MAX_VIEWPORTS )", nullptr);
        return s_pViewports && index >= 0 && index < MAX_VIEWPORTS ? &s_pViewports[index] : nullptr;
    }
    // The first active viewport whose camera's top state tracks the entity (a mode above 3); null.
    static gcViewport* FindByCamera(const gcEntity* entity);
    // The camera that belongs to an entity: a viewport camera whose override target it is (viewports
    // 0-4, active or not), else the camera of its player, else the first active viewport camera that
    // targets it. Null while the viewports are not made, or with "Action/Evaluation: [%s] is not
    // assigned a camera." (report) when none is found.
    static gcCamera* FindEntityCamera(gcEntity* entity, bool report);
    // Every camera back to its start, every world flag set, viewport 4 inactive, the global layer
    // reset; then single view.
    static void ResetAll();

    // -- Layouts --
    // Stores the layout, sets each of viewports 0..3 active when the layout shows it and gives its
    // view the layout's rectangle of the back buffer (projection refreshed), and sets render switch
    // 8. Layouts outside 0..4 show no viewport and leave the rectangles. True when at most one view
    // shows.
    static bool SetLayout(int layout);
    static int GetLayout() { return s_nLayout; }
    // How often a layout was applied: the display operations apply the current one again.
    static int GetLayoutCount() { return s_nLayoutCount; }
    // The number of views of the layout and their rectangles in a 0,0,width,height screen; 0 and
    // empty rectangles for an unknown layout.
    static int ComputeLayout(int layout, int width, int height, eViewport* rects);
    // True: remembers the current layout, applies layout 0 and resets the global layer. False:
    // applies the remembered layout (0 until one was remembered). The single-view flag takes the
    // argument.
    static void SetSingleView(bool single);
    static bool IsSingleView() { return s_bSingleView; }

    // -- The world --
    // Each view takes the world (a view that holds it already keeps it; null changes nothing) and
    // the game's static camera effects: the first MAX_STATICEFFECTS, with one report for a longer
    // list.
    static void SetWorld(eWorld* world);
    // The camera-to-world matrix of each active viewport with the world flag, in index order, into
    // out (room for MAX_VIEWPORTS); their count.
    static int CollectCameraMatrices(mMatrix4* out);

    // -- The frame --
    // Each active viewport's camera update (with its interface layer), then the global layer's
    // unless viewport 0's camera flies the debug camera.
    static void UpdateAll(cTime dt);
    // Viewport 4, when active and drawing into a render target: the target cleared (to 0 when it
    // keeps alpha, else opaque black) and the view's viewport set to the whole target.
    static void PrepareRenderTargetView();
    // Inside a scene: each active viewport's view made current, its sun flare, its interface
    // layer; then the global layer over the screen's orthographic camera; then UpdateCursor.
    static void DrawAll();
    // Shows the mouse cursor when the focused dialog (global, else of viewports 0..4) allows it,
    // else when the keyboard is present and key 76 is up; hides it otherwise. Then the cursor draws.
    static void UpdateCursor();

    // -- Dialogs --
    // Every dialog of each viewport's layer and of the global layer closes.
    static void CloseAllDialogs();
    // CloseAllDialogs, then each layer (viewports 0..4, then the global one) resets its dialog state.
    static void CloseAndResetDialogs();
    // The global layer's pausing dialog, else the first viewport layer's (0..4); null.
    static gcUIDialog* GetPausingDialog();
    // The global layer, then each viewport's camera, drop what they hold in the pool.
    static void OnPoolResetAll(cMemPool* pool, uint32_t mask);
    // Save and network state: the global layer's open dialogs, then each viewport camera's state.
    static void ReplicateDialogs(gcReplication& replication);
    // The global layer, then each viewport's layer, visited with the visitor.
    static void VisitInterfaces(gcReplication& replication);

    // -- A record --
    gcCamera* GetCamera() { return &m_Camera; }
    int GetIndex() const;
    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }
    // The world is culled and drawn through the viewport while it is active.
    bool IsWorldVisible() const { return m_bWorld; }
    void SetWorldVisible(bool visible) { m_bWorld = visible; }

private:
    struct Record;

    // The game's static camera effects into the view; true when the list was longer than its slots.
    bool SetStaticEffects(eCamera& view);
    void DrawView(eCamera& screen);

    static inline gcViewport* s_pViewports = nullptr;
    static inline int s_nLayout = 0;
    static inline int s_nRememberedLayout = 0;
    static inline int s_nLayoutCount = 0;
    static inline bool s_bSingleView = true;

    gcCamera m_Camera;
    bool m_bActive = false;
    bool m_bWorld = true;
};

/*
 * Runs a static array of viewports, each with its own camera and UI layer, beneath one global UI
 * layer. CreateAll publishes the array; until then the loops over it do nothing, because
 * s_pViewports is null. SetLayout chooses which split-screen entries are active and gives their
 * cameras rectangles, while SetWorld hands the views the world and the game's static effects.
 * UpdateAll advances the active cameras before the global layer, and DrawAll draws the active
 * views, then the global layer, then the cursor. Dialog queries and replication cover the inactive
 * viewports too.
 */
#include "gcgamecore/gcgame/gcviewport.h"

#include <algorithm>
#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emodels/egeomhelper.h"
#include "eengine/emodels/esunlensflare.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "eengine/eworld/estaticsunlight.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector4.h"

namespace {

// The key that hides the cursor while no focused dialog decides.
constexpr int KEY_HIDECURSOR = 76;

// Whether the layer's focused dialog lets the cursor show; -1 when the layer has no focused dialog.
int FocusedDialogWantsCursor(const gcUILayer& ui) {
    const gcUIDialog* dialog = ui.GetFocusedDialog();
    if (!dialog) return -1;
    // The global layer is asked whichever layer holds the dialog, and its answer is turned round:
    // a dialog that hides the cursor gives 0.
    return gcUILayer::GetGlobal().DialogHidesCursor(dialog) ? 0 : 1;
}

}  // namespace

cCLASS_NOCOPY(gcViewport, "Viewport", 238,
              cRecord<gcViewport, cBase, gcViewport::VERSION, gcViewport::VERSION>);

#if !defined(KG_FINAL)
// The number shown counts from one: entry 0 is "Viewport1", and an object outside the array, whose
// index is -1, is "Viewport0".
void gcViewport::GetName(char* out, int size) const {
    if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "Viewport%i", GetIndex() + 1);
}
#endif

// Assigns only the view inside m_Camera and the two flags, not the gcCamera as a whole. A null
// source or one of another type changes nothing.
void gcViewport::CopyFrom(const cBase* source) {
    if (!source || !source->IsA(Type())) return;
    const gcViewport* other = static_cast<const gcViewport*>(source);
    m_Camera.GetView() = const_cast<gcViewport*>(other)->m_Camera.GetView();
    m_bActive = other->m_bActive;
    m_bWorld = other->m_bWorld;
}

void gcViewport::OnPoolReset(cMemPool* pool, uint32_t mask) { m_Camera.OnPoolReset(pool, mask); }

// The index is the distance from the start of the array, which has a meaning only for elements of
// it; hence the range test first, with -1 for a viewport made elsewhere or before CreateAll.
int gcViewport::GetIndex() const {
    if (!s_pViewports || this < s_pViewports || this >= s_pViewports + MAX_VIEWPORTS) return -1;
    return static_cast<int>(this - s_pViewports);
}

bool gcViewport::CreateAll() {
    static gcViewport s_aViewports[MAX_VIEWPORTS];
    // Must be set before ResetAll, whose loops skip the viewports while it is null. The array is a
    // local static, so a second call resets the same objects instead of making new ones.
    s_pViewports = s_aViewports;
    ResetAll();
    return true;
}

// Inactive viewports are passed over, and the lowest index wins when several cameras target the
// entity.
gcViewport* gcViewport::FindByCamera(const gcEntity* entity) {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_bActive && s_pViewports[i].m_Camera.TargetsEntity(entity))
            return &s_pViewports[i];
    return nullptr;
}

// Tries three sources in falling priority: a camera whose override target is this entity, even in
// an inactive viewport; the camera of the player that the entity belongs to; and the first active
// viewport that targets it.
gcCamera* gcViewport::FindEntityCamera(gcEntity* entity, bool report) {
    const cObject* object = gcEntityLayer::ToObject(entity);
    // Cinematics ask before the game loop made the viewports: no camera to find yet.
    if (!object || !s_pViewports) return nullptr;
    // A live entity's own handle is the only one that resolves to it: compare the values.
    const cHandle handle = object->GetHandle();
    // A null handle skips the search, as it would compare equal to an override target that is null
    // too.
    for (int i = 0; !handle.IsNull() && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_Camera.GetOverrideTarget() == handle) return &s_pViewports[i].m_Camera;
    if (const gcPlayer* player = gcEntityLayer::Get()->GetPlayer(entity))
        if (gcCamera* camera = player->GetCamera()) return camera;
    if (gcViewport* viewport = FindByCamera(entity)) return viewport->GetCamera();
    if (report) {
        char text[256];
        std::snprintf(text, sizeof(text), "Action/Evaluation: [%s] is not assigned a camera.",
                      object->GetName());
        cREPORT(text);
    }
    return nullptr;
}

void gcViewport::ResetAll() {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i) {
        s_pViewports[i].m_Camera.Init();
        s_pViewports[i].m_bWorld = true;
    }
    if (s_pViewports) s_pViewports[RENDER_TARGET_VIEWPORT].m_bActive = false;
    gcUILayer::GetGlobal().ResetFades();
    SetSingleView(true);
}

// Fills all MAX_SPLIT_VIEWPORTS rectangles and returns how many of them are in use. Layout 4 puts
// one large view beside a column of three: 1920x1080 gives w3 = 640 and h3 = b = 360, so a
// 1280x1080 view and three of 640x360 at y 0, 360 and 720. The last of the column takes the
// rounding rest: a height of 1000 splits into 333, 333 and 334. An unknown layout gives empty
// rectangles and 0.
int gcViewport::ComputeLayout(int layout, int width, int height, eViewport* rects) {
    const int w = width, h = height, w2 = width >> 1, h2 = height >> 1;
    const int w3 = w / 3, h3 = h / 3, b = (h - h3) / 2;
    static constexpr int VIEWS[NUM_LAYOUTS] = {1, 2, 2, 4, 4};
    const eViewport table[NUM_LAYOUTS][MAX_SPLIT_VIEWPORTS] = {
        {{0, 0, w, h}, {0, 0, w, h}, {0, 0, w, h}, {0, 0, w, h}},
        {{0, 0, w, h2}, {0, h2, w, h2}, {0, 0, w, h2}, {0, h2, w, h2}},
        {{0, 0, w2, h}, {w2, 0, w2, h}, {0, 0, w2, h}, {w2, 0, w2, h}},
        {{0, 0, w2, h2}, {w2, 0, w2, h2}, {0, h2, w2, h2}, {w2, h2, w2, h2}},
        {{0, 0, w - w3, h}, {w - w3, 0, w3, h3}, {w - w3, h3, w3, b}, {w - w3, h3 + b, w3, h - h3 - b}},
    };
    const bool known = layout >= 0 && layout < NUM_LAYOUTS;
    for (int i = 0; i < MAX_SPLIT_VIEWPORTS; ++i) rects[i] = known ? table[layout][i] : eViewport{};
    return known ? VIEWS[layout] : 0;
}

bool gcViewport::SetLayout(int layout) {
    s_nLayout = layout;
    ++s_nLayoutCount;
    int width = 0, height = 0;
    eVideoPlatform::GetScreenSize(&width, &height);
    eViewport rects[MAX_SPLIT_VIEWPORTS];
    const int views = ComputeLayout(layout, width, height, rects);
    // The switch flag is added to the flags already set, so the others survive.
    eCameraBins::SetRenderFlags(eCameraBins::GetRenderFlags() | RENDER_SWITCH_LAYOUT);
    for (int i = 0; s_pViewports && i < MAX_SPLIT_VIEWPORTS; ++i) {
        s_pViewports[i].m_bActive = i < views;
        // Inactive entries get their rectangle as well. An empty one, from an unknown layout or a
        // screen without size, leaves the camera's old rectangle in place.
        if (rects[i].nWidth > 0 && rects[i].nHeight > 0)
            s_pViewports[i].m_Camera.GetView().SetViewport(&rects[i], true);
    }
    s_bSingleView = views <= 1;
    return s_bSingleView;
}

void gcViewport::SetSingleView(bool single) {
    if (single) {
        // Has to come before SetLayout(0), which overwrites s_nLayout.
        s_nRememberedLayout = s_nLayout;
        SetLayout(0);
        gcUILayer::GetGlobal().ResetFades();
    } else {
        SetLayout(s_nRememberedLayout);
    }
    // SetLayout has just derived this flag from the number of views; the caller's choice replaces
    // it, even if the remembered layout has a single view.
    s_bSingleView = single;
}

// Returns whether the game's list is longer than the slots, so that the caller can warn once for
// all views. Slots past the end of a shorter list are not touched.
bool gcViewport::SetStaticEffects(eCamera& view) {
    const gcGame* game = gcGame::Get();
    if (!game) return false;
    const int count = game->m_cameraEffects.GetSize();
    // An entry that names no camera effect leaves its slot empty.
    for (int i = 0; i < std::min(count, MAX_STATICEFFECTS); ++i)
        view.GetEffectSlots().SetStaticEffect(
            i, cHandleT<eCameraEffect>(DynamicCast<eCameraEffect>(game->m_cameraEffects[i].Get())));
    return count > MAX_STATICEFFECTS;
}

void gcViewport::SetWorld(eWorld* world) {
    bool tooMany = false;
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i) {
        eCamera& view = s_pViewports[i].m_Camera.GetView();
        // A null world leaves each view in the world it has; the static effects are still set
        // below.
        if (world && view.GetWorld() != world) view.SetWorld(world, nullptr);
        // The call stands left of the || so that it runs for every viewport; the other way round,
        // the first true would skip the rest. It returns true only when a game exists, so the
        // warning can use gcGame::Get() without a test.
        tooMany = s_pViewports[i].SetStaticEffects(view) || tooMany;
    }
    // The views have MAX_STATICEFFECTS slots: the rest of a longer list is left out.
    if (tooMany)
        cLogWarning("The game's camera-effect list has %i entries; the views take the first %i.",
                    gcGame::Get()->m_cameraEffects.GetSize(), MAX_STATICEFFECTS);
}

// The matrices are packed without gaps: if only viewports 0 and 2 show the world, out[1] belongs
// to viewport 2. The caller must provide room for MAX_VIEWPORTS of them.
int gcViewport::CollectCameraMatrices(mMatrix4* out) {
    int count = 0;
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i) {
        gcViewport& viewport = s_pViewports[i];
        if (viewport.m_bActive && viewport.m_bWorld)
            out[count++] = viewport.m_Camera.GetView().GetCameraToWorld();
    }
    return count;
}

void gcViewport::UpdateAll(cTime dt) {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_bActive) s_pViewports[i].m_Camera.Update(dt);
#if !defined(KG_FINAL)
    // While the first viewport's debug camera is active, the global layer gets no update; the
    // cameras have already had theirs.
    if (s_pViewports && s_pViewports[0].m_Camera.IsDebugCameraActive()) return;
#endif
    gcUILayer::GetGlobal().Update(dt);
}

void gcViewport::PrepareRenderTargetView() {
    gcViewport* viewport = Get(RENDER_TARGET_VIEWPORT);
    if (!viewport || !viewport->m_bActive) return;
    eCamera& view = viewport->m_Camera.GetView();
    eRenderTarget* target = eRenderTarget::FromHandle(view.GetRenderTarget());
    if (!target) return;
    // The two values differ in the top byte alone: zero for a target that writes alpha, full for
    // one that does not.
    const uint32_t clear = target->m_bWriteAlpha ? 0x00000000u : 0xFF000000u;
    target->Select(cHandle(), true, target->m_bDepthBuffer, clear, nullptr);
    target->Deselect();
    // This view covers its whole target, whatever the screen's size; a target without size leaves
    // the old rectangle.
    const eViewport whole{0, 0, target->m_nWidth, target->m_nHeight};
    if (whole.nWidth > 0 && whole.nHeight > 0) view.SetViewport(&whole, false);
}

void gcViewport::DrawView(eCamera& screen) {
    eCamera& view = m_Camera.GetView();
    // The device keeps one viewport and one set of transforms, so both must be this view's before
    // anything below is drawn.
    eVideoPlatform::SetViewport(&view.GetViewport());
    eVideoPlatform::SetTransforms(&view);
    gcMap* map = gcMap::GetUnlessLoading();
    if (const eStaticSunLight* sun = map ? map->m_hSunLight.Get() : nullptr)
        eSunLensFlare::Draw(*sun, map->GetWorld(), &view, &screen);
    // The debug shapes submitted this frame; drawing empties the list, so the first view takes them.
    eGeomHelper::DrawAll(&view);
    // The viewport's dialogs fill its rectangle, centred on the origin as the screen's are.
    const eViewport& area = view.GetViewport();
    // A 960x540 view gives (-480, -270, 960, 540). Its place on the screen is left out, since
    // SetViewport has already applied it.
    m_Camera.GetUI().Draw(&view, mMatrix4::Identity(), 1.0f,
                          mVector4(-0.5f * float(area.nWidth), -0.5f * float(area.nHeight),
                                   float(area.nWidth), float(area.nHeight)));
}

void gcViewport::DrawAll() {
    // The screen camera follows the back buffer, whose size a display change may have changed.
    static eCamera s_screen;
    s_screen.SetViewport(nullptr, true);
    s_screen.SetScreenOrtho(nullptr);
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (s_pViewports[i].m_bActive) s_pViewports[i].DrawView(s_screen);
    // The last DrawView left its own viewport and transforms set; the global layer needs the
    // screen's.
    eVideoPlatform::SetViewport(&s_screen.GetViewport());
    eVideoPlatform::SetTransforms(&s_screen);
    eViewport screen;
    s_screen.GetScreenRect(&screen);
    gcUILayer::GetGlobal().Draw(
        &s_screen, mMatrix4::Identity(), 1.0f,
        mVector4(float(screen.nX), float(screen.nY), float(screen.nWidth), float(screen.nHeight)));
    UpdateCursor();
}

void gcViewport::UpdateCursor() {
    // The first focused dialog found decides, with the global layer asked before the viewports.
    // Only if there is none do the keyboard and its key decide.
    int wanted = FocusedDialogWantsCursor(gcUILayer::GetGlobal());
    for (int i = 0; wanted < 0 && s_pViewports && i < MAX_VIEWPORTS; ++i)
        wanted = FocusedDialogWantsCursor(s_pViewports[i].m_Camera.GetUI());
    if (wanted < 0)
        wanted = eInputKeyboard::IsAvailable() && !eInputKeyboard::GetKey(KEY_HIDECURSOR).IsHeld();
    // HideCursor is called only when the state has to change, while Draw runs either way.
    const bool hidden = eInputMouse::IsCursorHidden();
    if (wanted && hidden) eInputMouse::HideCursor(false);
    if (!wanted && !hidden) eInputMouse::HideCursor(true);
    eInputMouse::Draw();
}

void gcViewport::CloseAllDialogs() {
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        s_pViewports[i].m_Camera.GetUI().CloseAllDialogs();
    gcUILayer::GetGlobal().CloseAllDialogs();
}

void gcViewport::CloseAndResetDialogs() {
    CloseAllDialogs();
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        s_pViewports[i].m_Camera.GetUI().DestroyPendingDialogs();
    gcUILayer::GetGlobal().DestroyPendingDialogs();
}

// A pausing dialog in the global layer takes precedence over those in the viewports, which are
// asked in index order.
gcUIDialog* gcViewport::GetPausingDialog() {
    if (gcUIDialog* dialog = gcUILayer::GetGlobal().GetPausingDialog()) return dialog;
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        if (gcUIDialog* dialog = s_pViewports[i].m_Camera.GetUI().GetPausingDialog()) return dialog;
    return nullptr;
}

void gcViewport::OnPoolResetAll(cMemPool* pool, uint32_t mask) {
    gcUILayer::GetGlobal().OnPoolReset(pool, mask);
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i) s_pViewports[i].OnPoolReset(pool, mask);
    cFileSystem::NotifyState(false);
}

// Reading must follow the order of writing: the global layer's open dialogs, then the state of
// each viewport's camera. Inactive viewports are included, so the stream's layout does not depend
// on the split-screen layout of either side.
void gcViewport::ReplicateDialogs(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        cBitStreamWriter* stream = replication.GetOutStream();
        if (!stream) return;
        gcUILayer::GetGlobal().WriteOpenDialogs(*stream);
        for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
            s_pViewports[i].m_Camera.WriteNetState(*stream);
    } else if (cBitStreamReader* stream = replication.GetInStream()) {
        gcUILayer::GetGlobal().ReadOpenDialogs(*stream);
        for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
            s_pViewports[i].m_Camera.ReadNetState(*stream);
    }
}

void gcViewport::VisitInterfaces(gcReplication& replication) {
    gcUILayer::GetGlobal().Replicate(replication);
    for (int i = 0; s_pViewports && i < MAX_VIEWPORTS; ++i)
        s_pViewports[i].m_Camera.GetUI().Replicate(replication);
}

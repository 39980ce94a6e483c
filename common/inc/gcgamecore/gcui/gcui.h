#pragma once
// The interface manager of one drawing surface: the stack of open dialogs (at most
// MAX_OPENDIALOGS, slot 0 the bottom, dense), their focus order, opening and closing (a template is
// shown through a spawned copy), the per-frame update, the letterbox and the screen fade, and the
// pointer positions on its surface. Each viewport's camera has one and one global manager is drawn
// over all viewports. The game reaches it through its layer base (gcgame/gcuilayer.h), which
// Install points here.
//
// Type "gcUI", "UI", id 237, parent cBase. Its record is a version-1 block holding the cBase part.

#include <cstdint>
#include <memory>
#include <vector>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcui/gcuifade.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector2.h"
#include "mmath/mvector4.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class cObject;
class eCamera;
class gcReplication;
class gcUIBlockingScreen;
class gcUIDialog;
class gcUIShowSettings;

class gcUI : public cBase, public gcUILayer {
public:
    static constexpr int MAX_OPENDIALOGS = 32;
    static constexpr int MAX_PADS = 4;
    // Manager flags.
    static constexpr uint32_t UIF_INWORLD = 0x1;
    static constexpr uint32_t UIF_POINTERACTIVE = 0x80000000;

    static cType* Type();

    // Every manager, the in-world ones too, is linked into one ring while it lives.
    explicit gcUI(cBase* owner = nullptr, uint32_t flags = 0);
    // Asserts "m_nDestroyDialogs == 0".
    ~gcUI() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Both fades, the flags, the open and destroy tables and the pointer positions.
    void CopyFrom(const cBase* source) override;

    // The global manager, made at first use.
    static gcUI& GetGlobal();
    // The manager of the innermost open, close, update or handler run; null when none.
    static gcUI* GetCurrent();
    // Makes gcUI the game's interface: the manager of every camera made from now on, and the global
    // one. The first routine of the interface's start-up list.
    static void Install();

    // -- Opening and closing --
    // Shows the dialog (a template through its open or a new copy) and answers what was shown;
    // null, with "Cannot open dialog [%s]. Too many open dialogs", when the table is full.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, const gcUIShowSettings* action = nullptr,
                           cHandle initiator = cHandle(), cHandle participant = cHandle(), float p1 = 0.0f,
                           float p2 = 0.0f, float p3 = 0.0f) override;
    // Hides the dialog (a template's open copy).
    void CloseDialog(gcUIDialog* dialog, const gcUIShowSettings* action = nullptr,
                     const float* parameter = nullptr, bool withTransition = false) override;
    // Into the focus order (from the dialog's show); true when newly added.
    bool AddDialog(gcUIDialog* dialog);
    // Out of the focus order (when its hiding completes); true when it was open.
    bool RemoveDialog(gcUIDialog* dialog, bool notify);
    // Takes the slot out; a spawned copy goes to the destroy list.
    void RemoveAt(int slot);
    // Hides every open dialog at once; asserts "m_nFocusedDialog < 0" afterwards.
    void CloseAllDialogs() override;
    // Destroys the spawned copies that wait in the destroy list.
    void DestroyPendingDialogs() override;
    // The open and pending dialogs of every live manager drop what they hold of the settings (the
    // show and hide records and the events they named), for settings that are about to go.
    static void ForgetShowSettings(const gcUIShowSettings* settings);

    // -- Queries (walking from the top down) --
    // The slot of the dialog, or -1.
    int FindOpenDialog(const gcUIDialog* dialog) const;
    bool IsDialogOpen(const gcUIDialog* dialog) const override { return FindOpenDialog(dialog) >= 0; }
    int GetNumOpenDialogs() const override { return m_nFocusedDialog + 1; }
    // The dialog in the slot; null outside 0..m_nFocusedDialog.
    gcUIDialog* GetOpenDialog(int slot) const;
    gcUIDialog* GetFocusedDialog() const override;
    gcUIDialog* GetPausingDialog() const override;
    // A template's open copy (the current dialog when it is one, else the current manager's first
    // from the top); the dialog itself otherwise; null for null.
    gcUIDialog* GetDialogInstance(const gcUIDialog* dialog) const;
    // The open copies of the template in the current manager.
    int CountDialogInstances(const gcUIDialog* dialog) const;
    bool IsPendingDestroy(const gcUIDialog* dialog) const;
    int GetNumPendingDestroy() const { return static_cast<int>(m_DestroyDialogs.size()); }

    // -- Per frame --
    // The fades, the pointer switch, each open dialog from the bottom up, then the pending copies.
    void Update(cTime elapsed) override;
    // The visible dialogs in four buckets (ordinary, always drawn, above the fade, both), over the
    // letterbox, with the screen fade after the second; false, drawing nothing, when idle.
    bool Draw(eCamera* camera, const mMatrix4& surfaceTransform, float scale,
              const mVector4& surface) override;
    gcUIFade& GetLetterbox() { return m_Letterbox; }
    gcUIFade& GetScreenFade() { return m_ScreenFade; }
    // Both fades back to their defaults.
    void ResetFades() override;
    // Drops what the manager holds from a pool that is being reset.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    // The open, visible copies by template and object id; reading closes everything first and
    // spawns the copies that are missing.
    void Replicate(gcReplication& replication) override;
    // Each visible open dialog's reference and state, bottom first, then a 0 bit.
    void WriteOpenDialogs(cBitStreamWriter& stream) const override;
    void ReadOpenDialogs(cBitStreamReader& stream) override;

    // -- Pointers --
    uint32_t GetFlags() const { return m_nFlags; }
    bool IsInWorld() const { return (m_nFlags & UIF_INWORLD) != 0; }
    // A pointer is usable this frame (recomputed by every update).
    bool IsPointerActive() const { return (m_nFlags & UIF_POINTERACTIVE) != 0; }
    // The positions on this surface, refreshed by every draw.
    const mVector2& GetMousePointer() const { return m_vMousePointer; }
    const mVector2& GetPadPointer(int pad) const { return m_vPadPointer[pad & (MAX_PADS - 1)]; }
    void SetMousePointer(const mVector2& position) { m_vMousePointer = position; }
    // The mouse is inside the game window; the pad is connected and has a pointer.
    static bool IsMouseInWindow();
    static bool HasPadPointer(int pad);

    // The dialog operations the game asks for (gcUILayer), answered by gcUIDialog and its widgets.
    gcUIDialog* AsDialog(cObject* object) const override;
    void UpdateDialog(gcUIDialog* dialog, cTime dt) const override;
    void DrawDialog(gcUIDialog* dialog, int layer) const override;
    bool DialogPausesGame(const gcUIDialog* dialog) const override;
    bool DialogHidesCursor(const gcUIDialog* dialog) const override;
    gcUITextControl* GetTextControl(gcUIDialog* dialog, uint32_t widget) const override;
    gcUIDialog* GetControlDialog(const gcUITextControl* control) const override;
    void SetControlText(gcUITextControl* control,
                        const cSubHandle<gcStringTable, gcString>& text) const override;
    // The blocking screen (gcUIBlockingScreen) for the game: a second begin ends the first.
    void BeginBlockingScreen(gcUIDialog* dialog) override;
    void RedrawBlockingScreen() override;
    void EndBlockingScreen() override;

private:
    struct Record;

    // The pointer positions on the surface, projected onto the quad for an in-world manager.
    void UpdatePointers(eCamera* camera, const mMatrix4& surfaceTransform, float scale);
    // The bars at the top and bottom edges, and the fade over the whole surface.
    void DrawLetterbox(eCamera* camera, const mVector4& surface) const;
    void DrawScreenFade(eCamera* camera, const mVector4& surface) const;
    // Recomputes UIF_POINTERACTIVE from the mouse and the pads.
    void UpdatePointerSwitch();
    // Polls the input devices with a zero step, so a button pressed this frame reads as released.
    void PollInput() const;
    void ForgetPending(gcUIDialog* dialog);

    gcUIFade m_Letterbox;
    gcUIFade m_ScreenFade;
    uint32_t m_nFlags = 0;
    gcUIDialog* m_pOpenDialogs[MAX_OPENDIALOGS] = {};
    int32_t m_nFocusedDialog = -1;
    // Grows as needed: any number of copies may be removed between two updates.
    std::vector<gcUIDialog*> m_DestroyDialogs;
    mVector2 m_vMousePointer{0.0f, 0.0f};
    mVector2 m_vPadPointer[MAX_PADS] = {};
    gcUI* m_pRingPrev = nullptr;
    gcUI* m_pRingNext = nullptr;
    std::unique_ptr<gcUIBlockingScreen> m_pBlockingScreen;
    static inline gcUI* s_pRing = nullptr;
};

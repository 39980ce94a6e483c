#pragma once
// An interface layer: the dialogs open on it, top-most first. Each viewport's camera has one and
// one global layer is drawn over all viewports. It keeps at most MAX_OPENDIALOGS open dialogs. The
// game reaches it through its layer base (gcgame/gcuilayer.h), which Install points here.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcuilayer.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class cObject;
class gcCamera;
class gcReplication;
class gcUIDialog;

class gcUI : public gcUILayer {
public:
    static constexpr int MAX_OPENDIALOGS = 32;

    gcUI() = default;

    // The global layer, made at first use.
    static gcUI& GetGlobal();
    // Makes gcUI the game's interface: the layer of every camera made from now on, and the global
    // layer. The first routine of the interface's start-up list.
    static void Install();

    // The top-most open dialog that can take the focus, or that pauses the game; null when none.
    gcUIDialog* GetFocusedDialog() const override;
    gcUIDialog* GetPausingDialog() const override;
    // The open copy spawned from a dialog: the last opened one, else the first from the top down;
    // the dialog itself when none is open, null for null.
    // TODO(user interface): OpenDialog spawns the copies; until then callers open them.
    gcUIDialog* GetDialogInstance(const gcUIDialog* dialog) const;
    // Puts the dialog on top and answers it (an open one stays where it is); null for null and,
    // with "Cannot open dialog [%s]. Too many open dialogs", when MAX_OPENDIALOGS are open.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, cObject* initiator) override;
    // Takes the dialog off the list; nothing when it is not open.
    void CloseDialog(gcUIDialog* dialog) override;
    // Hides every open dialog.
    void CloseAllDialogs() override;
    bool IsDialogOpen(const gcUIDialog* dialog) const override;
    // The dialog's place from the top-most dialog down; -1 when it is not open.
    int FindOpenDialog(const gcUIDialog* dialog) const;
    int GetNumOpenDialogs() const override { return m_nOpenDialogs; }
    // The open dialog at a place from the top-most down; null outside the list.
    gcUIDialog* GetOpenDialog(int place) const;

    // Each open dialog's update, the top-most first.
    void Update(cTime elapsed) override;
    // TODO(user interface): drawing; the layer draws nothing yet.
    void Draw(gcCamera* camera) override;
    // Forgets every open dialog.
    void Reset() override;
    void ResetDialogState() override;
    // Drops what the layer holds from a pool that is being reset.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    // Each open dialog's replicated state.
    void Replicate(gcReplication& replication) override;
    void WriteOpenDialogs(cBitStreamWriter& stream) const override;
    void ReadOpenDialogs(cBitStreamReader& stream) override;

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

private:
    // Bottom first: the top-most dialog is the last.
    gcUIDialog* m_apOpenDialogs[MAX_OPENDIALOGS] = {};
    // The dialog opened last while it stays open.
    gcUIDialog* m_pLastOpened = nullptr;
    int m_nOpenDialogs = 0;
};

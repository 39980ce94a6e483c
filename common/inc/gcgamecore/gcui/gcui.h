#pragma once
// An interface layer: the dialogs open on it, top-most first. Each viewport's camera has one and
// one global layer is drawn over all viewports. It keeps at most MAX_OPENDIALOGS open dialogs.

#include <cstdint>

#include "ccore/ctime.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class cObject;
class gcCamera;
class gcReplication;
class gcUIDialog;

class gcUI {
public:
    static constexpr int MAX_OPENDIALOGS = 32;

    gcUI() = default;
    virtual ~gcUI() = default;
    gcUI(const gcUI&) = delete;
    gcUI& operator=(const gcUI&) = delete;

    // The global layer, made at first use.
    static gcUI& GetGlobal();

    // The top-most open dialog that can take the focus, or that pauses the game; null when none.
    gcUIDialog* GetFocusedDialog() const;
    gcUIDialog* GetPausingDialog() const;
    // The open copy spawned from a dialog: the last opened one, else the first from the top down;
    // the dialog itself when none is open, null for null.
    // TODO(user interface): OpenDialog spawns the copies; until then callers open them.
    gcUIDialog* GetDialogInstance(const gcUIDialog* dialog) const;
    // Puts the dialog on top and answers it (an open one stays where it is); null for null and,
    // with "Cannot open dialog [%s]. Too many open dialogs", when MAX_OPENDIALOGS are open.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, cObject* initiator);
    // Takes the dialog off the list; nothing when it is not open.
    void CloseDialog(gcUIDialog* dialog);
    // Hides every open dialog.
    void CloseAllDialogs();
    bool IsDialogOpen(const gcUIDialog* dialog) const;
    // The dialog's place from the top-most dialog down; -1 when it is not open.
    int FindOpenDialog(const gcUIDialog* dialog) const;
    int GetNumOpenDialogs() const { return m_nOpenDialogs; }
    // The open dialog at a place from the top-most down; null outside the list.
    gcUIDialog* GetOpenDialog(int place) const;

    // Each open dialog's update, the top-most first.
    void Update(cTime elapsed);
    // TODO(user interface): drawing; the layer draws nothing yet.
    void Draw(gcCamera* camera);
    // Forgets every open dialog.
    void Reset();
    void ResetDialogState();
    // Drops what the layer holds from a pool that is being reset.
    virtual void OnPoolReset(cMemPool* pool, uint32_t mask);
    // Each open dialog's replicated state.
    void Replicate(gcReplication& replication);
    void WriteOpenDialogs(cBitStreamWriter& stream) const;
    void ReadOpenDialogs(cBitStreamReader& stream);

private:
    // Bottom first: the top-most dialog is the last.
    gcUIDialog* m_apOpenDialogs[MAX_OPENDIALOGS] = {};
    // The dialog opened last while it stays open.
    gcUIDialog* m_pLastOpened = nullptr;
    int m_nOpenDialogs = 0;
};

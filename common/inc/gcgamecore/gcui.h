#pragma once
// An interface layer: the dialogs open on it, top-most first. Each viewport's camera has one and
// one global layer is drawn over all viewports. Until the interface exists no dialog ever opens.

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
    gcUI() = default;
    virtual ~gcUI() = default;
    gcUI(const gcUI&) = delete;
    gcUI& operator=(const gcUI&) = delete;

    // The global layer, made at first use.
    static gcUI& GetGlobal();

    // TODO(user interface): the open dialogs; with none open these answer null, false and -1.
    // The top-most open dialog that can take the focus, or that pauses the game; null when none.
    gcUIDialog* GetFocusedDialog() const { return nullptr; }
    gcUIDialog* GetPausingDialog() const { return nullptr; }
    // The open instance spawned from a data dialog; the dialog itself when none is open.
    gcUIDialog* GetDialogInstance(gcUIDialog* dialog) const { return dialog; }
    // The open dialog, or null when it cannot be opened.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, cObject* initiator);
    void CloseDialog(gcUIDialog* dialog);
    // Hides every open dialog.
    void CloseAllDialogs();
    bool IsDialogOpen(const gcUIDialog* dialog) const;
    // The dialog's place from the focused dialog down; -1 when it is not open.
    int FindOpenDialog(const gcUIDialog* dialog) const;

    void Update(cTime elapsed);
    void Draw(gcCamera* camera);
    void Reset();
    void ResetDialogState();
    // Drops what the layer holds from a pool that is being reset.
    virtual void OnPoolReset(cMemPool* pool, uint32_t mask);
    // Each open dialog's replicated state.
    void Replicate(gcReplication& replication);
    void WriteOpenDialogs(cBitStreamWriter& stream) const;
    void ReadOpenDialogs(cBitStreamReader& stream);
};

/*
 * Provides one shared UI that has no dialogs: opening gives null, queries find nothing, and
 * updating, drawing and replication do nothing.
 */
#include "gcgamecore/gcui.h"

// Built on the first call and kept until the program exits.
gcUI& gcUI::GetGlobal() {
    static gcUI s_ui;
    return s_ui;
}

gcUIDialog* gcUI::OpenDialog(gcUIDialog*, cObject*) { return nullptr; }
void gcUI::CloseDialog(gcUIDialog*) {}
void gcUI::CloseAllDialogs() {}
bool gcUI::IsDialogOpen(const gcUIDialog*) const { return false; }
int gcUI::FindOpenDialog(const gcUIDialog*) const { return -1; }
void gcUI::Update(cTime) {}
void gcUI::Draw(gcCamera*) {}
void gcUI::Reset() {}
void gcUI::ResetDialogState() {}
void gcUI::OnPoolReset(cMemPool*, uint32_t) {}
void gcUI::Replicate(gcReplication&) {}
void gcUI::WriteOpenDialogs(cBitStreamWriter&) const {}
void gcUI::ReadOpenDialogs(cBitStreamReader&) {}

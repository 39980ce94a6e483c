/*
 * Dialogs load, save and copy through gcObjectPart; the dialog itself counts its updates, draws
 * nothing and finds no widgets.
 */
#include "gcgamecore/gcuidialog.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcnetgame.h"
#include "gcgamecore/gcobjectpart.h"

cCLASS_TYPE(gcUIDialog, "Dialog", 129, cObject);
cCLASS_STARTUP(gcUIDialogGroup);

#if !defined(KG_FINAL)
void gcUIDialog::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcUIDialog::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }
void gcUIDialog::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

gcUIWidget* gcUIDialog::Get(uint32_t) const { return nullptr; }

void gcUIDialog::Update(cTime) { ++m_nUpdates; }
void gcUIDialog::Draw(int) {}

// With both flags set, the server of a net game gets false, while a net client or a game without a
// network gets true.
bool gcUIDialog::PausesGame() const {
    if (!(m_nDialogFlags & DLGF_PAUSEGAME)) return false;
    return !(m_nDialogFlags & DLGF_NETNOPAUSE) || !(gcNetGame::IsNetGame() && gcNetGame::IsServer());
}

/*
 * Shows a dialog immediately by drawing it twice outside the regular drawing, and on destruction
 * closes it and resets the video frame; with no dialog open, what gets presented is just the
 * cleared screen.
 */
#include "gcgamecore/gcui/gcuiblockingscreen.h"

#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"

gcUIBlockingScreen::gcUIBlockingScreen(gcUIDialog* dialog) {
    if (dialog)
        m_pDialog = gcUI::GetGlobal().OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
    // Both presented buffers show the dialog.
    Redraw();
    Redraw();
}

gcUIBlockingScreen::~gcUIBlockingScreen() {
    // The dialog is closed before the frame reset, while this object still holds its pointer.
    if (m_pDialog) gcUI::GetGlobal().CloseDialog(m_pDialog, nullptr, nullptr, false);
    eVideo::ResetFrame();
}

void gcUIBlockingScreen::Redraw() {
    eVideoPlatform::BeginScene();
    eVideoPlatform::SetViewport(nullptr);
    eVideoPlatform::Clear(true, true, true, 0x00000000u, 1.0f, 0, nullptr);
    if (m_pDialog) m_pDialog->Draw(0);
    eVideoPlatform::EndScene();
    eVideoPlatform::Present();
}

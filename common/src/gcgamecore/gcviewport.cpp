#include "gcgamecore/gcviewport.h"

#include "gcgamecore/gcui.h"

void gcViewport::CreateAll() {}
void gcViewport::ResetAll() { gcUI::GetGlobal().Reset(); }

void gcViewport::SetLayout(int layout) {
    s_nLayout = layout;
    ++s_nLayoutCount;
}

void gcViewport::UpdateAll(cTime dt) { gcUI::GetGlobal().Update(dt); }
void gcViewport::DrawAll() { gcUI::GetGlobal().Draw(nullptr); }
void gcViewport::UpdateCursor() {}
void gcViewport::CloseAndResetDialogs() { gcUI::GetGlobal().CloseAllDialogs(); }
void gcViewport::OnPoolReset(cMemPool*, uint32_t) {}

/*
 * Drives a mouse drag selection and the cursor sprite from script. Begin, update and end are
 * separate runs of the action, and the drag between them is kept by eInputMouse, not here.
 */
#include "gcgamecore/gcaction/gcdomouseop.h"

#include "eengine/einput/einputmouse.h"
#include "gcgamecore/gcgame/gcgame.h"

cCLASS_STARTUP(gcDoMouseOp);

float gcDoMouseOp::Execute() {
    // The position is read for every operation, though only begin and update use it.
    const float x = static_cast<float>(eInputMouse::GetX());
    const float y = static_cast<float>(eInputMouse::GetY());
    switch (m_nOperation) {
        case OP_BEGIN_SELECTION:
            eInputMouse::BeginDrag(x, y, m_color.GetPacked(), m_hMaterial);
            break;
        case OP_UPDATE_SELECTION:
            eInputMouse::SetDragEnd(x, y);
            break;
        case OP_END_SELECTION:
            eInputMouse::EndDrag();
            break;
        case OP_SET_CURSOR: {
            cHandle sprite;
            sprite.Set(m_sprite.ResolveAs(false));
            eInputMouse::SetCursorSprite(sprite);
            break;
        }
        case OP_GAME_CURSOR:
            // Puts the game's own cursor back after OP_SET_CURSOR; with no game the current sprite
            // stays.
            if (const gcGame* game = gcGame::Get()) eInputMouse::SetCursorSprite(game->GetCursorSprite());
            break;
        default:
            break;
    }
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoMouseOp::Describe(cTextWriter& text) const {
    text.Append("Mouse.?\?\?( ");
    if (m_nOperation == OP_SET_CURSOR) {
        m_sprite.Describe(text);
        text.Append(" ");
    }
    text.Append(")");
}
#endif

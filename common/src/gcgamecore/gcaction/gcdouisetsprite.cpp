/*
 * Puts a sprite on a control for the state m_nState. If the control or the sprite does not
 * resolve, the result is 0 and nothing changes.
 */
#include "gcgamecore/gcaction/gcdouisetsprite.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcDoUISetSprite);

float gcDoUISetSprite::Execute() {
    gcUIControl* control = ResolveWidget();
    if (!control) return 0.0f;
    eSprite* sprite = m_sprite.ResolveAs(false);
    if (!sprite) return 0.0f;
    // The report does not end the action: the sprite resolved above is set all the same.
    if (m_bGamerPicture)
        cREPORT("GamerPicture would of been set but we are not running on the right platform.");
    return gcSetControlSprite(*control, m_nState, sprite, "UISetSprite") ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetSprite::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".Set?\?\?Sprite( ");
    m_sprite.Describe(text);
    text.Append(" )");
}
#endif

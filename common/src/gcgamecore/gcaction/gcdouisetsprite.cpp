#include "gcgamecore/gcaction/gcdouisetsprite.h"

cCLASS_STARTUP(gcDoUISetSprite);

float gcDoUISetSprite::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUISetSprite::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".Set?\?\?Sprite( ");
    m_sprite.Describe(text);
    text.Append(" )");
}
#endif

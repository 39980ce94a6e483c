/*
 * Calls gcPlayer::NotImplemented and returns 1; it reads no operands, and its description is a
 * fixed text.
 */
#include "gcgamecore/gcaction/gcdoplayerwarp.h"

#include "gcgamecore/gcgame/gcplayer.h"

cCLASS_STARTUP(gcDoPlayerWarp);

float gcDoPlayerWarp::Execute() {
    gcPlayer::NotImplemented();
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayerWarp::Describe(cTextWriter& text) const { text.Append("PlayerWarp( )"); }
#endif

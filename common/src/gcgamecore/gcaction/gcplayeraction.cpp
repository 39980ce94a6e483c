/*
 * Turns script values into checked indices and players. Index accepts 0 up to and including last;
 * another number is reported and becomes -1.
 */
#include "gcgamecore/gcaction/gcplayeraction.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcvalue.h"

int gcPlayerAction::Index(const gcValueRef& value, int last, const char* action, const char* what) {
    const int32_t index = gcValue::ToIndex(value.GetFloat());
    if (index >= 0 && index <= last) return index;
    char text[160];
    std::snprintf(text, sizeof(text), "%s: Invalid %s [%i]. Must be within. (0 - %i)", action, what,
                  static_cast<int>(index), last);
    cREPORT(text);
    return -1;
}

gcPlayer* gcPlayerAction::Player(const gcValueRef& value, const char* action) {
    // A failed check passes -1 on, so gcPlayer::Get has to accept that value.
    return gcPlayer::Get(Index(value, gcPlayer::MAX_PLAYERS - 1, action, "player"));
}

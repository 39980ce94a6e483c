/*
 * Reads and writes a player's name through a player number held in a value. Find turns the number
 * into a player for both directions, and a failed lookup leaves the output or the name as it was.
 */
#include "gcgamecore/gcvalue/gcplayerstrings.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcPlayerStrings);

gcPlayer* gcPlayerStrings::Find() const {
    // Numbers count from 1 while Get counts from 0, so 1 asks for index 0, and 0 is logged as
    // invalid.
    const int number = gcValue::ToIndex(m_pNumber.GetFloat());
    // Tested before subtracting: the lowest index would overflow.
    gcPlayer* player = number >= 1 && number <= gcPlayer::MAX_PLAYERS ? gcPlayer::Get(number - 1) : nullptr;
    if (!player) cLogWarning("Invalid Player Index [%i] for PlayerString.", number);
    return player;
}

void gcPlayerStrings::GetText(char16_t* out, int size) const {
    // With another option the caller's buffer is not touched, not even cleared.
    if (m_nOption != 0) return;
    if (const gcPlayer* player = Find()) gcWidenText(out, size, player->GetPlayerName());
}

void gcPlayerStrings::SetText(const char16_t* text) {
    if (m_nOption != 0) return;
    gcPlayer* player = Find();
    if (!player) return;
    char name[gcPlayer::NAME_SIZE];
    gcNarrowText(name, sizeof(name), text);
    player->SetName(name);
}

#if !defined(KG_FINAL)
void gcPlayerStrings::Describe(cTextWriter& text) const {
    text.Append("Player[");
    m_pNumber.Describe(text);
    text.Append("].???");
}
#endif

/*
 * Widens the build date or build info text from cCore into the caller's buffer, as the option
 * selects; any other option leaves the buffer unwritten.
 */
#include "gcgamecore/gcvalue/gcgamestrings.h"

#include "ccore/ccore.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcGameStrings);

void gcGameStrings::GetText(char16_t* out, int size) const {
    if (m_nOption == OPTION_BUILD_DATE)
        gcWidenText(out, size, cCore::GetBuildDate());
    else if (m_nOption == OPTION_BUILD_INFO)
        gcWidenText(out, size, cCore::GetBuildInfo());
}

#if !defined(KG_FINAL)
void gcGameStrings::Describe(cTextWriter& text) const { text.Append("Game.???"); }
#endif

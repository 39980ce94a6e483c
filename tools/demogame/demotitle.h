#pragma once
// The demo game's title menu: a dialog of the game with the demo's badge, the game's name and a
// column of buttons, its texts from a string table of the game and drawn with the demo's font
// (DejaVu Sans baked by the font writer), which is written beside it with the badge's sprite.
// Focus starts on the first button and moves up and down the column. The game opens on it (its
// start event shows it over the whole screen, and the first map waits while it has the focus);
// confirming "Play" closes it and confirming "Quit" ends the program.

#include <cstdint>
#include <string>

class cMemPool;
class gcGame;

namespace kgDemoGame {

// The buttons, top to bottom.
constexpr const char16_t* TITLE_BUTTONS[] = {u"Play", u"Continue", u"Host a LAN game", u"Join a LAN game",
                                             u"Quit"};
constexpr int NUM_TITLE_BUTTONS = 5;
enum eTitleButton { TITLE_PLAY, TITLE_CONTINUE, TITLE_HOST, TITLE_JOIN, TITLE_QUIT };
constexpr const char16_t* TITLE_HEADING = u"Kelgrin";
// The title's own objects: the dialog (TITLE_GUID_FIRST, TITLE_DIALOG) and its string table
// (TITLE_GUID_FIRST, TITLE_STRINGS), each in a file of its own.
constexpr uint32_t TITLE_GUID_FIRST = 0x90;
constexpr uint32_t TITLE_DIALOG = 1;
constexpr uint32_t TITLE_STRINGS = 2;
// The game's system messages (TITLE_GUID_FIRST, TITLE_MESSAGES): entry n is message n.
constexpr uint32_t TITLE_MESSAGES = 3;
constexpr int NUM_SYSTEM_MESSAGES = 55;
constexpr const char* TITLE_DIALOG_NAME = "Title";

#if !defined(KG_FINAL)
// Writes the font and the badge into the folder and the title's dialog and strings as the game's,
// adding all four to the game's groups; false with the reason in error.
bool WriteTitle(gcGame& game, const std::string& folder, const char* ttfPath, std::string* error);
#endif

}  // namespace kgDemoGame

#pragma once
// Scripted input of a test run: timed key, button, stick and mouse inputs played into the input
// stand-in's injected devices, so that a whole program run can be driven as a player would.
//
// A script is text, one step a line; blank lines and lines starting with '#' are skipped:
//   <tick> press <key or button>      <tick> release <key or button>
//   <tick> move stick.left <x> <y>    <tick> move stick.right <x> <y>
//   <tick> move mouse <dx> <dy>       <tick> move wheel <dz>
// A key is a DIK_ name without its prefix, in any case (W, RETURN, ESCAPE, UP, LSHIFT); a button is
// mouse.left, mouse.right, mouse.middle, pad.<0..127> or dpad.up, dpad.down, dpad.left, dpad.right.
// Stick positions go from -1 to 1 as the device reports them (-1 left and up); mouse motion is in
// whole counts, consumed by the next mouse read. The script's pad, plugged in when the script names
// any pad input, puts its left stick on the X and Y axes and its right one on Z and Rz, as generic
// pads do. Steps of one tick play in their order, so a press and its release need two ticks.
//
// Tick N is the Nth frame the program draws: a step plays at the first device read after N - 1
// frames were presented, so frame N (frame-00000N of a frame dump) is the first to show its effect.
// A read plays the steps of one tick only: when frames went by without a read, the steps of the
// later ticks due wait for the reads after it, so that a press is read before its release.
// Each step played is written to the debug output with its line and the tick it played at.

#include <cstdint>
#include <string>
#include <vector>

struct PlatInputStep {
    enum Action { PRESS, RELEASE, MOVE };
    enum Target { KEY, MOUSE_BUTTON, PAD_BUTTON, DPAD, STICK, MOUSE, WHEEL };
    uint32_t nTick = 0;
    Action action = PRESS;
    Target target = KEY;
    // The DIK_ code, the mouse or pad button, the pad direction (0 up, 1 right, 2 down, 3 left) or
    // the stick (0 left, 1 right).
    int nIndex = 0;
    double fX = 0.0;  // a stick's position or the mouse's counts
    double fY = 0.0;
    int nLine = 0;
    std::string text;  // the line as written, without its outer blanks
};

// Parses script text; name stands for it in messages. On a refusal, error holds
// `Input script "<name>" line <n>: <what is wrong>` and steps are left empty.
bool PlatParseInputScript(const std::string& text, const std::string& name, std::vector<PlatInputStep>* steps,
                          std::string* error);
// Plays the script text from the next device read on, counting ticks from now; false (nothing
// played) with the parse error in error. Replaces any script; PlatResetInput removes it.
bool PlatSetInputScript(const std::string& text, const std::string& name, std::string* error);
// In a test run (KG_TEST_RUN set), the script of the file KG_INPUT_SCRIPT names, set as by
// PlatSetInputScript; nothing without both. False when the file cannot be read or is refused, with
// the reason written to standard error: the program's start then ends with exit code 1.
bool PlatStartInputScript();
// Steps of the current script not played yet.
int PlatInputScriptStepsLeft();

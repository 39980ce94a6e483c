// The scripted input of a test run: parsed once, then played into the injected keyboard and mouse
// and the script's virtual pad as the frames it is timed by are presented.

#include "dinput/dinputscript.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "dinputstate.h"
#include "win32/windebug.h"
#include "win32/winframe.h"

namespace {

constexpr uint32_t MAX_TICK = 0x7FFFFFFFu;
// No known pad layout has these ids: the script's pad reads in the generic layout.
constexpr WORD SCRIPT_PAD_VENDOR = 0x1209;
constexpr WORD SCRIPT_PAD_PRODUCT = 0x4B47;
constexpr DWORD POV_CENTRED = 0xFFFFFFFFu;
constexpr const char* USAGE =
    "is not \"<tick> press <key or button>\", \"<tick> release <key or button>\" or "
    "\"<tick> move <stick, mouse or wheel> <x> [<y>]\"";

// The script and how far it has been played. steps is sorted by tick and nNext is the first step
// not yet played, so nNext never passes the size. nPad is -1 until the pad is attached. pad and
// dpad hold the pad's full present state, because a step changes one part but the whole state is
// sent.
struct ScriptState {
    std::mutex mutex;
    std::vector<PlatInputStep> steps;
    size_t nNext = 0;
    bool bListening = false;
    int nPad = -1;
    DIJOYSTATE2 pad = {};
    bool dpad[4] = {};
};

ScriptState& Script() {
    static ScriptState s_script;
    return s_script;
}

// Frames presented since the script was set; read by the input thread, counted by the presenter's.
std::atomic<uint32_t> s_nScriptFrames{0};

// Runs without the script's mutex; the atomic is enough since the count guards no other data.
void OnScriptFrame(void*) { s_nScriptFrames.fetch_add(1, std::memory_order_relaxed); }

// -- Parsing --------------------------------------------------------------------------------------

struct LineParse {
    const std::string& name;
    int nLine;
    std::string* pError;

    // Always returns false, so a parser can report and leave in one statement. pError must not be
    // null.
    bool Fail(const std::string& what) const {
        *pError = "Input script \"" + name + "\" line " + std::to_string(nLine) + ": " + what;
        return false;
    }
};

// Accepts 1 to 2147483647. strtoull would take a sign and wrap a negative number round to a large
// one, hence the look at the first character; *end catches trailing text, as in "12x".
bool ParseTick(const LineParse& at, const std::string& word, uint32_t* tick) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(word.c_str(), &end, 10);
    if (word.empty() || word[0] == '-' || word[0] == '+' || *end || errno || n < 1 || n > MAX_TICK)
        return at.Fail("tick \"" + word + "\" is not a whole number from 1 to " + std::to_string(MAX_TICK));
    *tick = static_cast<uint32_t>(n);
    return true;
}

// Reads a whole number or a decimal one and demands that the entire word is used: with whole set,
// "1.5" stops at the point and fails.
bool ParseNumber(const std::string& word, bool whole, double* value) {
    char* end = nullptr;
    errno = 0;
    const double v =
        whole ? static_cast<double>(std::strtol(word.c_str(), &end, 10)) : std::strtod(word.c_str(), &end);
    // strtod accepts "nan" and "inf" without an error, so they are turned away here.
    if (word.empty() || *end || errno || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Returns the position of a name, ignoring case, or -1. Callers use the position as the step's
// index, so the order of their tables has meaning.
int IndexIn(const char* const* names, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (!strcasecmp(names[i], name)) return i;
    return -1;
}

// A key or button of a press or release.
bool ParseButton(const LineParse& at, const std::string& word, PlatInputStep* step) {
    // The positions are button numbers: 0, 1 and 2 are the left, right and middle entries that
    // PlatInputReadMouse fills from SDL.
    static const char* const MOUSE[] = {"mouse.left", "mouse.right", "mouse.middle"};
    // The same order as the held flags that DpadPov reads; reordering the names would turn the
    // directions.
    static const char* const DPAD[] = {"dpad.up", "dpad.right", "dpad.down", "dpad.left"};
    const char* w = word.c_str();
    // Key names are tried first, and 0 means that the word names no key. The failed lookups after
    // it leave -1 in nIndex, which the pad branch overwrites and the error branch abandons with
    // the step.
    if (BYTE dik = PlatDikFromName(w)) {
        step->target = PlatInputStep::KEY;
        step->nIndex = dik;
    } else if ((step->nIndex = IndexIn(MOUSE, 3, w)) >= 0) {
        step->target = PlatInputStep::MOUSE_BUTTON;
    } else if ((step->nIndex = IndexIn(DPAD, 4, w)) >= 0) {
        step->target = PlatInputStep::DPAD;
    } else if (!strncasecmp(w, "pad.", 4) && word.size() > 4 && word.size() <= 7 &&
               std::strspn(w + 4, "0123456789") == word.size() - 4 && std::atoi(w + 4) < 128) {
        // The condition allows one to three digits below 128, so "pad.0" and "pad.127" pass while
        // "pad.128" and "pad." do not. That bound keeps the index inside the pad's 128 buttons.
        step->target = PlatInputStep::PAD_BUTTON;
        step->nIndex = std::atoi(w + 4);
    } else {
        return at.Fail("unknown key or button \"" + word + "\"");
    }
    return true;
}

// The target and values of a move.
bool ParseMove(const LineParse& at, const std::vector<std::string>& words, PlatInputStep* step) {
    // ParseLine has made sure that there are at least three words.
    const char* what = words[2].c_str();
    const bool wheel = !strcasecmp(what, "wheel");
    if (!strcasecmp(what, "stick.left") || !strcasecmp(what, "stick.right")) {
        step->target = PlatInputStep::STICK;
        step->nIndex = !strcasecmp(what, "stick.right") ? 1 : 0;
    } else if (!strcasecmp(what, "mouse") || wheel) {
        step->target = wheel ? PlatInputStep::WHEEL : PlatInputStep::MOUSE;
    } else {
        return at.Fail("unknown stick or mouse \"" + words[2] + "\"");
    }
    // A wheel takes one value and a stick or the mouse two, so "10 move wheel 120" has four words
    // and "10 move mouse 5 -3" has five.
    const size_t values = wheel ? 1 : 2;
    if (words.size() != 3 + values)
        return at.Fail("\"" + words[2] + "\" moves by " + (wheel ? "one value" : "two values") + ", not " +
                       std::to_string(words.size() - 3));
    const bool stick = step->target == PlatInputStep::STICK;
    double* out[2] = {&step->fX, &step->fY};
    // Stick positions are decimals within -1 to 1; mouse and wheel values are whole counts, since
    // they are later cast to LONG.
    for (size_t i = 0; i < values; ++i) {
        const std::string& word = words[3 + i];
        if (!ParseNumber(word, !stick, out[i]) || (stick && std::fabs(*out[i]) > 1.0))
            return at.Fail("\"" + word + "\" is not " +
                           (stick ? "a stick position from -1 to 1" : "a whole number of mouse counts"));
    }
    return true;
}

// Splits a line on white space into tick, verb, target and values. The tick is checked before the
// verb, so a line wrong in both reports the tick.
bool ParseLine(const LineParse& at, const std::string& line, PlatInputStep* step) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() < 3) return at.Fail("\"" + line + "\" " + USAGE);
    if (!ParseTick(at, words[0], &step->nTick)) return false;
    const char* verb = words[1].c_str();
    if (!strcasecmp(verb, "move")) {
        step->action = PlatInputStep::MOVE;
        return ParseMove(at, words, step);
    }
    if ((strcasecmp(verb, "press") && strcasecmp(verb, "release")) || words.size() != 3)
        return at.Fail("\"" + line + "\" " + USAGE);
    // strcasecmp gives 0 on a match, so a nonzero result here means the verb was "release".
    step->action = strcasecmp(verb, "press") ? PlatInputStep::RELEASE : PlatInputStep::PRESS;
    return ParseButton(at, words[2], step);
}

// Strips the carriage return as well, so files with Windows line ends parse alike. A line of
// blanks gives an empty string.
std::string Trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// -- Playing --------------------------------------------------------------------------------------

LONG AxisValue(double position) { return static_cast<LONG>(std::lround((position + 1.0) * 32767.5)); }

DWORD DpadPov(const bool held[4]) {
    // Up, right, down, left held give one of the eight hat directions, or centred.
    const int x = (held[1] ? 1 : 0) - (held[3] ? 1 : 0);
    // Opposite directions held together cancel out: left and right give x = 0.
    const int y = (held[2] ? 1 : 0) - (held[0] ? 1 : 0);
    if (!x && !y) return POV_CENTRED;
    static const DWORD POVS[3][3] = {{31500, 0, 4500}, {27000, POV_CENTRED, 9000}, {22500, 18000, 13500}};
    // The row is vertical and the column horizontal. Up with right gives y = -1 and x = 1, so row
    // 0, column 2: 4500.
    return POVS[y + 1][x + 1];
}

bool IsPadStep(const PlatInputStep& step) {
    return step.target == PlatInputStep::PAD_BUTTON || step.target == PlatInputStep::DPAD ||
           step.target == PlatInputStep::STICK;
}

// Applies one step to the kept state and sends all of it. The caller must have checked that the
// pad is attached.
void PlayPadStep(ScriptState& s, const PlatInputStep& step) {
    const bool down = step.action == PlatInputStep::PRESS;
    if (step.target == PlatInputStep::PAD_BUTTON) s.pad.rgbButtons[step.nIndex] = down ? 0x80 : 0;
    if (step.target == PlatInputStep::DPAD) s.dpad[step.nIndex] = down;
    // Worked out from all four flags, so releasing right while up is held goes from 4500 back to
    // 0.
    s.pad.rgdwPOV[0] = DpadPov(s.dpad);
    if (step.target == PlatInputStep::STICK) {
        // The left stick is lX and lY, the right one lZ and lRz. A stick step sets a position and
        // does not add to it; AxisValue turns -1 into 0, 0 into 32768 and 1 into 65535.
        LONG* x = step.nIndex ? &s.pad.lZ : &s.pad.lX;
        LONG* y = step.nIndex ? &s.pad.lRz : &s.pad.lY;
        *x = AxisValue(step.fX);
        *y = AxisValue(step.fY);
    }
    PlatSetJoystickState(s.nPad, s.pad);
}

void PlayMouseStep(const PlatInputStep& step, DIMOUSESTATE2* mouse) {
    if (step.target == PlatInputStep::MOUSE_BUTTON)
        mouse->rgbButtons[step.nIndex] = step.action == PlatInputStep::PRESS ? 0x80 : 0;
    if (step.target == PlatInputStep::MOUSE) {
        // Adds up, so several moves played before the next mouse read are all reported in it; the
        // read then clears the sum.
        mouse->lX += static_cast<LONG>(step.fX);
        mouse->lY += static_cast<LONG>(step.fY);
    }
    if (step.target == PlatInputStep::WHEEL) mouse->lZ += static_cast<LONG>(step.fX);
}

// Returns whether the pad changed.
bool PlayStep(ScriptState& s, const PlatInputStep& step, uint32_t tick) {
    // A longer line is cut in the log only.
    char text[512];
    std::snprintf(text, sizeof(text), "Input script: line %d \"%s\" played at tick %u\n", step.nLine,
                  step.text.c_str(), tick);
    OutputDebugStringA(text);
    if (step.target == PlatInputStep::KEY) {
        PlatSetKeyState(static_cast<BYTE>(step.nIndex), step.action == PlatInputStep::PRESS);
        return false;
    }
    if (IsPadStep(step)) {
        // Without a pad the step is logged and used up but has no effect, so the rest of the
        // script goes on.
        if (s.nPad < 0) return false;
        PlayPadStep(s, step);
        return true;
    }
    PlayMouseStep(step, &PlatInjectedMouse());
    return false;
}

}  // namespace

bool PlatParseInputScript(const std::string& text, const std::string& name, std::vector<PlatInputStep>* steps,
                          std::string* error) {
    steps->clear();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trimmed(line);
        // Counted before blank lines and comments are skipped, so errors and the log give the line
        // number in the file.
        ++number;
        if (trimmed.empty() || trimmed[0] == '#') continue;
        PlatInputStep step;
        step.nLine = number;
        step.text = trimmed;
        if (!ParseLine(LineParse{name, number, error}, trimmed, &step)) {
            // A bad line leaves no steps at all, never the part before it.
            steps->clear();
            return false;
        }
        steps->push_back(step);
    }
    // Lines may be in any order of ticks. The sort is stable, so steps of the same tick play in
    // the order in which they were written.
    std::stable_sort(steps->begin(), steps->end(),
                     [](const PlatInputStep& a, const PlatInputStep& b) { return a.nTick < b.nTick; });
    return true;
}

// Replaces the running script and starts its time again. On a parse error the new script is empty,
// so the old one stops as well.
bool PlatSetInputScript(const std::string& text, const std::string& name, std::string* error) {
    std::vector<PlatInputStep> steps;
    const bool ok = PlatParseInputScript(text, name, &steps, error);
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.steps = std::move(steps);
    s.nNext = 0;
    s_nScriptFrames.store(0);
    // Registered once however often a script is set; twice would count each frame double.
    if (!s.bListening) PlatAddFrameListener(&OnScriptFrame, nullptr);
    s.bListening = true;
    return ok;
}

// Returns true when there is no script to play and false only when one was asked for but could not
// be read or parsed. Both environment variables must be set for a script to load.
bool PlatStartInputScript() {
    const char* path = std::getenv("KG_INPUT_SCRIPT");
    if (!path || !*path || !std::getenv("KG_TEST_RUN")) return true;
    std::string error;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string("Input script \"") + path + "\": cannot be read (" + std::strerror(errno) + ")";
    } else {
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, n);
        std::fclose(file);
        if (PlatSetInputScript(text, path, &error)) return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

int PlatInputScriptStepsLeft() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.steps.size() - s.nNext);
}

// Plays the steps of the earliest waiting tick if it has come. Called by Poll and GetDeviceState,
// so a script advances only when a device is read. The mutex is held throughout and is not
// recursive: nothing called from here may enter another function that locks it.
void PlatInputPlayScript() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.nNext == s.steps.size()) return;
    // Tick 1 is the time before the first frame is presented. With steps at ticks 3, 3 and 5 and
    // ten frames gone, one call plays both steps of 3 and the next call plays 5.
    const uint32_t tick = s_nScriptFrames.load(std::memory_order_relaxed) + 1;
    // One tick's steps a read: steps of a later tick that are also due wait for the next read, so
    // that no read takes a press and its release together.
    const uint32_t due = s.steps[s.nNext].nTick;
    if (due > tick) return;
    bool padChanged = false;
    // PlayStep stands to the left of || so that it still runs once padChanged is true.
    while (s.nNext < s.steps.size() && s.steps[s.nNext].nTick == due)
        padChanged = PlayStep(s, s.steps[s.nNext++], tick) || padChanged;
    // The pad's new state reaches SDL's copy before this read takes it.
    if (padChanged) PlatInputPumpDevices();
}

void PlatInputAttachScriptPad() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A script without pad steps adds no controller, and a second DirectInput8Create does not add
    // another. If attaching fails, nPad stays -1 and the next create tries again.
    if (s.nPad >= 0 || std::none_of(s.steps.begin(), s.steps.end(), IsPadStep)) return;
    s.nPad = PlatAttachJoystick(SCRIPT_PAD_VENDOR, SCRIPT_PAD_PRODUCT, "Input script pad", false);
    s.pad = {};
    // Matches the rest position that PlatAttachJoystick gave the device. With zeros, the first
    // button step would also throw the axes to their low end.
    for (LONG* axis : {&s.pad.lX, &s.pad.lY, &s.pad.lZ, &s.pad.lRx, &s.pad.lRy, &s.pad.lRz}) *axis = 32768;
    s.pad.rglSlider[0] = s.pad.rglSlider[1] = 32768;
    s.pad.rgdwPOV[0] = POV_CENTRED;
}

void PlatInputClearScript() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.steps.clear();
    s.nNext = 0;
    // Only forgets the id; PlatResetInput detaches the pad itself afterwards.
    s.nPad = -1;
    for (bool& held : s.dpad) held = false;
    if (s.bListening) PlatRemoveFrameListener(&OnScriptFrame, nullptr);
    s.bListening = false;
}

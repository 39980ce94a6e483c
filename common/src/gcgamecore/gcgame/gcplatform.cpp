/*
 * Serves numbered console operations, information queries and user-status queries on the PC,
 * mostly by passing them to the video, language, core and user modules. gcConsoleOp changes things
 * and gcConsoleInfo reports them, each trying a table of screen sizes before its switch. Their
 * code numbers are separate sets, so an operation and a query with the same number need not be
 * related. Answers are floats, with 1 for yes and 0 for no.
 */
#include "gcgamecore/gcgame/gcplatform.h"

#include "ccore/ccore.h"
#include "ccore/clanguage.h"
#include "eengine/einput/euser.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "nwnetwork/nwnetwork.h"

namespace {

struct cSize {
    unsigned nCode;
    int nWidth;
    int nHeight;
};

// The back-buffer sizes of the console operations, and the information kind that asks for each.
constexpr cSize SIZE_OPS[] = {{11, 640, 480},   {12, 800, 600},  {13, 1024, 768},
                              {16, 1280, 1024}, {31, 640, 360},  {32, 800, 450},
                              {33, 1024, 576},  {34, 1280, 720}, {35, 480, 272}};
// These numbers do not match the operations: 22 asks here whether the screen is 1280 by 720, which
// operation 34 sets, while operation 22 requests a quit.
constexpr cSize SIZE_KINDS[] = {{10, 640, 480},   {11, 800, 600},  {12, 1024, 768},
                                {13, 1280, 1024}, {19, 640, 360},  {20, 800, 450},
                                {21, 1024, 576},  {22, 1280, 720}, {25, 480, 272}};

// Whatever the device does, the layout follows the back buffer and the settings are kept.
void ApplyLayoutAndSave() {
    // Setting the layout to its own current value makes the viewport apply it again after the size
    // has changed.
    gcViewport::SetLayout(gcViewport::GetLayout());
    eVideoPlatform::SaveSettings();
}

void SetSize(int width, int height) {
    // A size change keeps the current fullscreen or windowed state.
    eVideoPlatform::Reset(cCore::GetWindow(), width, height, eVideoPlatform::IsFullscreen(), false, true);
    ApplyLayoutAndSave();
}

float SetFullscreen(float argument) {
    // Only exactly 1 asks for fullscreen; 0.5 or NaN counts as windowed.
    const bool wanted = argument == 1.0f;
    // Already being in the wanted mode skips the device reset and the save.
    if (wanted == eVideoPlatform::IsFullscreen()) return 0.0f;
    int width = 0, height = 0;
    // The current size is read first, so that the switch keeps it.
    eVideoPlatform::GetScreenSize(&width, &height);
    eVideoPlatform::Reset(cCore::GetWindow(), width, height, wanted, true, true);
    ApplyLayoutAndSave();
    return 0.0f;
}

// True means the code was a size operation and has been handled, whatever the reset did.
bool SetSizeOp(unsigned code) {
    for (const cSize& size : SIZE_OPS)
        if (size.nCode == code) {
            SetSize(size.nWidth, size.nHeight);
            return true;
        }
    return false;
}

bool IsScreenSize(int width, int height) {
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    return w == width && h == height;
}

float Flag(bool on) { return on ? 1.0f : 0.0f; }

// The return value says only that the kind is a size question; whether the size matches goes into
// the answer, which stays untouched for other kinds.
bool SizeInfo(int kind, float* answer) {
    for (const cSize& size : SIZE_KINDS)
        if (static_cast<int>(size.nCode) == kind) {
            *answer = Flag(IsScreenSize(size.nWidth, size.nHeight));
            return true;
        }
    return false;
}

// Operation 15's record: nothing else on this platform reads it.
bool s_bConsoleFlag15 = false;

}  // namespace

void gcPlatformUpdate() {}

float gcConsoleOp(int code, float argument) {
    // A negative code wraps to a large number, such as -1 to 4294967295, matches no case and ends
    // as 0.
    const unsigned op = static_cast<unsigned>(code);
    // Size codes are handled here and have no case below, so a new case must not reuse a number
    // from SIZE_OPS.
    if (SetSizeOp(op)) return 0.0f;
    switch (op) {
        case 0:
        case 1:
        case 22:
        case 23:
            cCore::RequestQuit();
            break;
        case 2:
            nwNetwork::PlatformHook0();
            break;
        case 5:
            eVideoPlatform::SetVideoMode(2);
            break;
        case 6:
        case 8:
            eVideoPlatform::SetVideoMode(0);
            break;
        case 9:
            eVideoPlatform::SetVideoMode(1);
            break;
        case 14:
            eVideoPlatform::SetGamma(argument);
            eVideoPlatform::SaveSettings();
            break;
        case 15:
            s_bConsoleFlag15 = argument != 0.0f;
            break;
        case 17:
            // NaN and values outside the range give an index that SetLanguage ignores.
            cLanguage::SetLanguage(gcValue::ToIndex(argument));
            break;
        case 18:
            cCore::SetRestartRequested(true);
            break;
        // These codes do nothing except answer 1; an unknown code answers 0.
        case 39:
        case 40:
        case 41:
        case 51:
        case 52:
        case 53:
            return 1.0f;
        case 59:
            return SetFullscreen(argument);
        default:
            break;
    }
    return 0.0f;
}

float gcConsoleInfo(int kind) {
    float answer = 0.0f;
    if (SizeInfo(kind, &answer)) return answer;
    int width = 0, height = 0;
    eVideoPlatform::GetScreenSize(&width, &height);
    switch (kind) {
        case 0:
            return Flag(cCore::GetOption("demo"));
        case 1:
            // Kinds 1, 2 and 3 test for the video modes set by operation 5, operation 9, and
            // operations 6 or 8.
            return Flag(eVideoPlatform::GetVideoMode() == 2);
        case 2:
            return Flag(eVideoPlatform::GetVideoMode() == 1);
        case 3:
            return Flag(eVideoPlatform::GetVideoMode() == 0);
        case 4:
        case 5:
        case 6:
            return 1.0f;
        case 7:
            return Flag(cCore::GetOption("europe"));
        case 8:
            return static_cast<float>(cLanguage::Get(0));
        case 9:
            return static_cast<float>(cLanguage::Get(1));
        case 14:
            return Flag(eVideoPlatform::IsWidescreenMode());
        case 15:
            return eVideoPlatform::GetGamma();
        case 16:
            // The device is checked first, so gamma support is asked about only when there is one.
            return Flag(eVideoPlatform::HasDevice() && eVideoPlatform::SupportsGamma());
        case 17:
            return Flag(cCore::IsRestartRequested());
        case 18:
            return Flag(cCore::WasRestarted());
        case 23:
            return static_cast<float>(width);
        case 24:
            return static_cast<float>(height);
        case 43:
            return 1.0f;
        case 54:
            return Flag(eVideoPlatform::IsFullscreen());
        default:
            return 0.0f;
    }
}

float gcGetUserStatus(int kind, int user) {
    // Kind 6 asks who the current user is, so the user argument plays no part.
    if (kind == 6) return static_cast<float>(eUser::GetCurrentUser());
    // A user of -1 stands for the current user.
    if (user == -1) user = eUser::GetCurrentUser();
    // The local-user module reports a user outside 0..3 and answers no.
    if (kind == 0) return eUser::GetUserBit(user) ? 1.0f : 0.0f;
    if (kind >= 1 && kind <= 14) return eUser::HasStatus(kind, user) ? 1.0f : 0.0f;
    return 0.0f;
}

float gcUserStatus(int kind, const gcValueRef* user) {
    if (kind == 6) return gcGetUserStatus(kind, 0);
    // The script's float is cut towards zero, so 2.9 means user 2; without a value, user 0 is
    // asked about.
    const int index = user ? static_cast<int>(user->GetFloat()) : 0;
    return gcGetUserStatus(kind, index);
}

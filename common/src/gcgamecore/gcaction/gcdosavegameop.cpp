/*
 * Runs one save game operation, chosen by number from a table. Execute bundles the action and the
 * game settings into Args and hands them to OPERATIONS, whose rows mostly wrap small functions in
 * OnSettings or OnProfile. Those wrappers deal with absent settings or profiles, so the functions
 * inside them work on valid references. Describe keeps its own lists of which operation uses which
 * value.
 */
#include "gcgamecore/gcaction/gcdosavegameop.h"

#include <iterator>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcDoSaveGameOp);

using gcOperation::Index;

namespace saveGameOp {
namespace {

// What an operation works on during one run. It refers to the action instead of copying it, so it
// must not outlive Execute.
struct Args {
    gcDoSaveGameOp& action;
    // May be null; OnSettings and OnProfile test it before an operation gets to see the settings.
    gcGameSettings* settings;

    int32_t Number() const { return Index(action.m_valueB); }
    int32_t Buffer() const { return Index(action.m_valueD); }
    // An unset value C gives -1, which Load and DeleteProfile pass on as it is.
    int32_t SavedProfile() const { return action.m_valueC.Get() ? Index(action.m_valueC) : -1; }
};

// A settings operation; nothing without settings.
template <void (*Op)(Args&, gcGameSettings&)>
void OnSettings(Args& args) {
    // Absent settings skip the operation without a report, unlike in OnProfile.
    if (args.settings) Op(args, *args.settings);
}

// A profile operation on the profile that value A selects.
template <void (*Op)(Args&, gcProfile&)>
float OnProfile(Args& args) {
    // Stays null without settings, so that case ends in the same report as a selection that finds
    // no profile.
    gcProfile* profile = nullptr;
    // A set value A picks the profile by index; an unset one means the current profile.
    if (args.settings)
        profile = args.action.m_valueA.Get() ? args.settings->GetProfile(Index(args.action.m_valueA))
                                             : args.settings->GetCurrentProfile();
    if (!profile) {
        cREPORT("SaveGameOp: Selects invalid profile");
        return 0.0f;
    }
    Op(args, *profile);
    // 1 means that the operation was called, not that it succeeded, since Op returns nothing.
    return 1.0f;
}

// The two flags give four operations: 2 sets neither, 16 sets OVERWRITE, 17 sets RESET and 18 sets
// both.
template <bool OVERWRITE, bool RESET>
void Save(Args&, gcProfile& profile) {
    profile.Save(true, OVERWRITE, RESET);
}
void Reset(Args&, gcProfile& profile) {
    profile.Reset(true);
    cLogInfo("Profile [%s] reset.", profile.GetName());
}
void ResetSaveGameVars(Args&, gcProfile& profile) {
    profile.ResetSaveGameVariables(true);
    cLogInfo("Profile [%s] reset save game vars.", profile.GetName());
}
// Operation 4 runs this without OVERWRITE and 5 with it; both take the number from value B and the
// buffer from value D.
template <bool OVERWRITE>
void SaveFile(Args& args, gcGameSettings& settings) {
    settings.SaveGameSaveFile(args.Number(), args.Buffer(), OVERWRITE);
}
// Operation 7 runs this without FORCE and 12 with it.
template <bool FORCE>
void DeleteProfile(Args& args, gcGameSettings& settings) {
    settings.DeleteProfile(args.SavedProfile(), FORCE);
}

// -1 reloads the profile under its own name.
void Load(Args& args, gcProfile& profile) { profile.Load(args.SavedProfile()); }

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, &OnSettings<[](Args& a, gcGameSettings& s) { s.SaveGameCapture(a.Buffer()); }>, 1.0f},
    {1, &OnSettings<[](Args& a, gcGameSettings& s) { s.SaveGameRestore(a.Buffer()); }>, 1.0f},
    {2, nullptr, 0.0f, &OnProfile<&Save<false, false>>},
    {3, nullptr, 0.0f, &OnProfile<&Load>},
    {4, &OnSettings<&SaveFile<false>>, 1.0f},
    {5, &OnSettings<&SaveFile<true>>, 1.0f},
    {6, &OnSettings<[](Args& a, gcGameSettings& s) { s.SaveGameLoadFile(a.Number(), a.Buffer()); }>, 1.0f},
    {7, &OnSettings<&DeleteProfile<false>>, 1.0f},
    {8, &OnSettings<[](Args&, gcGameSettings& s) { s.FormatStorage(); }>, 1.0f},
    {9, &OnSettings<[](Args&, gcGameSettings& s) { s.SaveGameListGames(); }>, 1.0f},
    {10, &OnSettings<[](Args&, gcGameSettings& s) { s.WriteLock(); }>, 1.0f},
    {11, &OnSettings<[](Args&, gcGameSettings& s) { s.CheckLock(); }>, 1.0f},
    {12, &OnSettings<&DeleteProfile<true>>, 1.0f},
    {13, nullptr, 0.0f, &OnProfile<&Reset>},
    {14, &OnSettings<[](Args&, gcGameSettings& s) { s.ListStoredProfiles(); }>, 1.0f},
    // Nothing on this platform; the value is evaluated all the same.
    {15, [](Args& a) { (void)a.action.m_valueA.GetFloat(); }, 1.0f},
    {16, nullptr, 0.0f, &OnProfile<&Save<true, false>>},
    {17, nullptr, 0.0f, &OnProfile<&Save<false, true>>},
    {18, nullptr, 0.0f, &OnProfile<&Save<true, true>>},
    {19, &OnSettings<[](Args&, gcGameSettings& s) { s.SaveGameClear(-1, -1); }>, 1.0f},
    {20, &OnSettings<[](Args& a, gcGameSettings& s) {
         // An unset value D is passed as -1, the figure that operation 19 passes for both
         // arguments.
         s.SaveGameClear(a.Number(), a.action.m_valueD.Get() ? a.Buffer() : -1); }>, 1.0f},
    {21, [](Args& a) { gcDoSaveGameOp::SetSaveGameFlag(a.Number() != 0); }, 1.0f},
    {22, [](Args&) { eMemCardPlatform::ClearStatus(); }, 1.0f},
    {23, nullptr, 0.0f, &OnProfile<&ResetSaveGameVars>},
    {24, [](Args&) {}, 1.0f},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace saveGameOp

void gcDoSaveGameOp::SetSaveGameFlag(bool on) { gcGameSettings::SetSaveGameFlag(on); }

float gcDoSaveGameOp::Execute() {
    if (!gcNetGame::IsServer())
        cREPORT("SaveGameOp: Client saving when only server is allowed to issue save game ops");
    saveGameOp::Args args{*this, gcGame::GetSettings()};
    return saveGameOp::OPERATIONS.Run(m_nOperation, args, 1.0f);
}

#if !defined(KG_FINAL)
void gcDoSaveGameOp::Describe(cTextWriter& text) const {
    // The lists below must follow what the functions in ROWS read: a new operation needs its code
    // in the list of each value it uses.
    auto any = [this](std::initializer_list<int32_t> codes) {
        return gcOperation::IsOneOf(m_nOperation, codes);
    };
    gcOperation::Line line(text, "SaveGameOp( ");
    line.Text("?\?\?");
    // Operation 3, for example, shows value A for the profile and value C for the saved one, while
    // operation 20 shows B and D.
    if (any({2, 3, 13, 15, 16, 17, 18, 23})) line.Value(m_valueA);
    if (any({4, 5, 6, 20, 21})) line.Value(m_valueB);
    if (any({3, 7, 12})) line.Value(m_valueC);
    if (any({0, 1, 4, 5, 6, 20})) line.Value(m_valueD);
}
#endif

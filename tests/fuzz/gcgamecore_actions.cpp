// Fuzz target: the records of the script actions (and the case range), behind a valid object-file
// header. The first two bytes choose the class; the rest is its record. What was read is run,
// described, copied into a fresh object, visited and deleted, once inside a running script (a
// handler's, with its frame and event parameters, in a state of a dispatching state machine whose
// parent state handles the same message: fuzzvalues.h) and once outside any.
// The viewports' cameras exist, so camera actions act; each input starts them afresh.
// Invariants: no read outside the file, no write outside the frame, texts stay within their
// buffers, no hang, every object made is freed, and no camera holds more than its six states.
// buffers, no hang, every object made is freed, and no address that the safe opener refuses ever
// reaches the shell (which records instead of starting anything).
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "fuzzexpressionuse.h"
#include "fuzzinput.h"
#include "fuzzvalues.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdocamerafollowentity.h"
#include "gcgamecore/gcaction/gcdocameralookfromentitynode.h"
#include "gcgamecore/gcaction/gcdocameralookfrompoint.h"
#include "gcgamecore/gcaction/gcdocameraop.h"
#include "gcgamecore/gcaction/gcdochangestate.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitybipedsetshape.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"
#include "gcgamecore/gcaction/gcdoentitysendmessage.h"
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"
#include "gcgamecore/gcaction/gcdoentitysetlookattarget.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdofunction.h"
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdoloadmap.h"
#include "gcgamecore/gcaction/gcdoloadregionset.h"
#include "gcgamecore/gcaction/gcdolobbyconfiguregame.h"
#include "gcgamecore/gcaction/gcdolobbyfriendop.h"
#include "gcgamecore/gcaction/gcdolobbymailop.h"
#include "gcgamecore/gcaction/gcdolobbyop.h"
#include "gcgamecore/gcaction/gcdolobbyscoreboardop.h"
#include "gcgamecore/gcaction/gcdolobbyuserop.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcaction/gcdonetworkop.h"
#include "gcgamecore/gcaction/gcdoobjectload.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdoplay2dsound.h"
#include "gcgamecore/gcaction/gcdoplaycinematic.h"
#include "gcgamecore/gcaction/gcdoplaymovie.h"
#include "gcgamecore/gcaction/gcdoplayerassigncontroller.h"
#include "gcgamecore/gcaction/gcdoplayersetavataroffset.h"
#include "gcgamecore/gcaction/gcdoplayersetentity.h"
#include "gcgamecore/gcaction/gcdoplayersetviewport.h"
#include "gcgamecore/gcaction/gcdoplayerwarp.h"
#include "gcgamecore/gcaction/gcdoportalactivate.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdosavegameop.h"
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"
#include "gcgamecore/gcaction/gcdoseteventobject.h"
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"
#include "gcgamecore/gcaction/gcdosetstringvalue.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdostatefunction.h"
#include "gcgamecore/gcaction/gcdostateparenthandler.h"
#include "gcgamecore/gcaction/gcdostatstrackingop.h"
#include "gcgamecore/gcaction/gcdoswitch.h"
#include "gcgamecore/gcaction/gcdoswitchcase.h"
#include "gcgamecore/gcaction/gcdotablequery.h"
#include "gcgamecore/gcaction/gcdotimeractivate.h"
#include "gcgamecore/gcaction/gcdotriggeractivate.h"
#include "gcgamecore/gcaction/gcdouieditboxop.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcaction/gcdouifade.h"
#include "gcgamecore/gcaction/gcdouilistop.h"
#include "gcgamecore/gcaction/gcdouisendmessage.h"
#include "gcgamecore/gcaction/gcdouisetfocus.h"
#include "gcgamecore/gcaction/gcdouisetfont.h"
#include "gcgamecore/gcaction/gcdouisetorigin.h"
#include "gcgamecore/gcaction/gcdouisetsprite.h"
#include "gcgamecore/gcaction/gcdouisetstate.h"
#include "gcgamecore/gcaction/gcdouisettext.h"
#include "gcgamecore/gcaction/gcdouisettextcolor.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"
#include "gcgamecore/gcaction/gcdouserop.h"
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"
#include "gcgamecore/gcaction/gcdowhile.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcdesiredportal.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "win32/winshell.h"

namespace {

// Shorter inputs are skipped; one of exactly this size gives an empty record.
constexpr size_t HEAD = 2;

// Drops every log line, so that malformed records do not flood the fuzzer's own output.
void Quiet(uint32_t, int, const char*) {}

// The first call also creates the scratch folder. The path is kept because each input uses it
// three times: to write the file once and to read it twice.
const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("actions");
    return s_path;
}

// The classes of the action family, in the order of their rows.
cType* const* Classes(int& count) {
    // The order is part of the input format, since an input's first two bytes index this table.
    // Inserting or moving a row changes the class that existing seeds select; appending one keeps
    // the meaning of indices below the old count. The table is filled on the first call, which
    // Ready makes after registering the types. Each class must derive from gcExpression, because
    // ReadAndUse casts to it.
    static cType* const s_types[] = {gcDoBreak::Type(),
                                     gcDoLog::Type(),
                                     gcDoReturn::Type(),
                                     gcDoSwitch::Type(),
                                     gcDoSwitchCase::Type(),
                                     gcDoWhile::Type(),
                                     gcValCaseRange::Type(),
                                     gcDoEvaluation::Type(),
                                     gcDoSetValue::Type(),
                                     gcDoSetStringValue::Type(),
                                     gcDoFunction::Type(),
                                     gcDoStateFunction::Type(),
                                     gcDoStateParentHandler::Type(),
                                     gcDoChangeState::Type(),
                                     gcDoSetEventEnumParam::Type(),
                                     gcDoSetEventObject::Type(),
                                     gcDoSetEventObjectArray::Type(),
                                     gcDoTimerActivate::Type(),
                                     gcDoTableQuery::Type(),
                                     gcDoTriggerActivate::Type(),
                                     gcDoLoadMap::Type(),
                                     gcDoLoadRegionSet::Type(),
                                     gcDoPlay2dSound::Type(),
                                     gcDoDecalSpawn::Type(),
                                     gcDoPortalActivate::Type(),
                                     gcDoPlayCinematic::Type(),
                                     gcDoPlayMovie::Type(),
                                     gcDoPlayerAssignController::Type(),
                                     gcDoPlayerSetAvatarOffset::Type(),
                                     gcDoPlayerSetEntity::Type(),
                                     gcDoPlayerSetViewport::Type(),
                                     gcDoPlayerWarp::Type(),
                                     gcDoEntitySendMessage::Type(),
                                     gcDoCameraFollowEntity::Type(),
                                     gcDoCameraLookFromEntityNode::Type(),
                                     gcDoCameraLookFromPoint::Type(),
                                     gcDoCameraOp::Type(),
                                     gcDoSaveGameOp::Type(),
                                     gcDoObjectLoad::Type(),
                                     gcDoLobbyOp::Type(),
                                     gcDoLobbyConfigureGame::Type(),
                                     gcDoLobbyFriendOp::Type(),
                                     gcDoLobbyMailOp::Type(),
                                     gcDoLobbyScoreboardOp::Type(),
                                     gcDoLobbyUserOp::Type(),
                                     gcDoNetworkOp::Type(),
                                     gcDoConsoleOp::Type(),
                                     gcDoStatsTrackingOp::Type(),
                                     gcDoInputOp::Type(),
                                     gcDoMouseOp::Type(),
                                     gcDoUserOp::Type(),
                                     gcDoViewportSetConfig::Type(),
                                     gcDoUIShowDialog::Type(),
                                     gcDoUISetTextColor::Type(),
                                     gcDoUISetFont::Type(),
                                     gcDoUISetOrigin::Type(),
                                     gcDoUISetSprite::Type(),
                                     gcDoUISetState::Type(),
                                     gcDoUIEffect::Type(),
                                     gcDoUISetFocus::Type(),
                                     gcDoUIListOp::Type(),
                                     gcDoUIEditBoxOp::Type(),
                                     gcDoUIWidgetForEach::Type(),
                                     gcDoUISetText::Type(),
                                     gcDoUIFade::Type(),
                                     gcDoUISendMessage::Type(),
                                     gcDoEntityApplyRigidBodyImpulse::Type(),
                                     gcDoEntityPlayAnimation::Type(),
                                     gcDoEntityPlayPartialBodyAnimation::Type(),
                                     gcDoEntitySetAttractor::Type(),
                                     gcDoEntitySetCollisionMask::Type(),
                                     gcDoPhysicsOp::Type(),
                                     gcDoEntityAttack::Type(),
                                     gcDoEntityPartialBodyAttack::Type(),
                                     gcDoEntitySetLookAtTarget::Type(),
                                     gcDoEntityBipedSetShape::Type()};
    // Taken from the array, now 76 rows, so the modulo that picks a class stays within the table
    // when rows are added.
    count = static_cast<int>(sizeof(s_types) / sizeof(s_types[0]));
    return s_types;
}

// Built on the first call and not at program start, so the types are registered before the machine
// is made. It is then shared by all inputs.
cFuzzDispatch& Dispatcher() {
    static cFuzzDispatch s_dispatch;
    return s_dispatch;
}

// What the safe opener takes: an absolute http:// or https:// address of printable ASCII without
// blanks or quotes.
bool IsOpenable(const std::string& url) {
    // The length of the matching prefix, or 0 for none. With a start position of 0, rfind can
    // match at the beginning only, which makes it a prefix test. The rule is written out here and
    // not asked of the opener, so a change of the rule there needs one here.
    const size_t scheme = url.rfind("http://", 0) == 0 ? 7 : url.rfind("https://", 0) == 0 ? 8 : 0;
    // A bare prefix has a size equal to scheme and is refused, which also keeps url[scheme] inside
    // the string. A slash there would mean an empty host. The longest address accepted has 2047
    // characters.
    if (scheme == 0 || url.size() <= scheme || url[scheme] == '/' || url.size() >= 2048) return false;
    // Bytes from 0x80 up are refused whichever way the platform treats char: signed, they are
    // negative and fall below the blank; unsigned, they lie above the tilde.
    for (char c : url)
        if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '`') return false;
    return true;
}

// One-time setup whose results outlive every input. The types are registered before the class
// table, the dispatcher and the viewports are made from them. It returns true only to give the
// caller's static a value.
bool Ready() {
    cLogSetOutput(Quiet);
    // A web address never starts a browser here; what reaches the opener is checked.
    PlatShellSetRecording(true);
    // The console's video settings go to a registry file of the target's own.
    setenv("KG_REGISTRY_FILE", (ScratchPath() + ".registry").c_str(), 1);
    cCoreRegisterTypes();
    // The nodes that records of these classes hold.
    for (cType* type : {gcDesiredEntity::Type(), gcDesiredEventParams::Type(),
                        gcDesiredEnumerationEntry::Type(), gcDesiredPortal::Type()})
        if (!type) std::abort();
    // Fills the table and stops at once on a missing type, which would otherwise show only when
    // some input happened to choose that row.
    int count = 0;
    cType* const* types = Classes(count);
    for (int i = 0; i < count; ++i)
        if (!types[i]) std::abort();
    // Called for its effect: the machine is built now and not in the middle of the first input.
    Dispatcher();
    // A movie would hold the run until it ended.
    gcGame::SetMoviePlayer([](const gcGame::MovieRequest&) { return int(gcGame::MOVIE_ENDED); });
    // Has to come before the first ResetAll and CheckCameras; the latter uses each viewport and
    // its camera without a null check.
    gcViewport::CreateAll();
    return true;
}

// Runs after each of the two passes, so an overrun is caught next to the pass that caused it. A
// camera holding exactly MAX_STATES is still within bounds.
void CheckCameras() {
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
        if (gcViewport::Get(i)->GetCamera()->GetNumStates() > gcCamera::MAX_STATES) std::abort();
}

// Runs, describes, copies and visits what was read.
void Use(gcExpression& node, cMemPool& pool) {
    // Execution comes first, so the description, the copy and the visit see the node in whatever
    // state running left it. Its result does not matter here.
    node.Execute();
    FuzzDescribeCopyVisit(node, pool);
}

// Dispatch passes on a single pointer, so the node and its pool travel together. It owns neither
// and lives on the stack of ReadAndUse.
struct cUse {
    gcExpression* node;
    cMemPool* pool;
};

// Reads a new node from the file each time, so the second pass starts from the same bytes and not
// from a node that has already run. A file that will not open or an object that cannot be made is
// a failure of the harness, not of the input, and aborts.
void ReadAndUse(cType* type, cMemPool& pool, bool inScript) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    // Made in the given pool with no owner, so the delete at the end is what frees it.
    auto* node = static_cast<gcExpression*>(type->New(&pool, nullptr));
    if (!node) std::abort();
    // The result is ignored on purpose: a record that breaks off halfway leaves a partly filled
    // node, and that has to withstand the same use as a complete one.
    node->Read(file, &pool);
    file.Close(true);
    if (inScript) {
        cUse use{node, &pool};
        // The lambda captures nothing, which lets it convert to the plain function pointer that
        // Dispatch takes. It reaches the node through user instead; use is still alive, as the
        // call happens before Dispatch returns.
        Dispatcher().Dispatch(
            [](void* user) {
                auto* use = static_cast<cUse*>(user);
                Use(*use->node, *use->pool);
            },
            &use);
    } else {
        // No frame or event parameters are set up here, so actions that look for a script context
        // have to cope with having none.
        Use(*node, pool);
    }
    // Comes after Dispatch has returned, so the node is not freed while the script that ran it is
    // still on the stack.
    delete node;
}

}  // namespace

// Returns 0 for every input; a broken invariant ends the process through abort, which libFuzzer
// reports as a crash along with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a local static runs on the first call only, so the setup is done once per
    // process.
    static bool s_bReady = Ready();
    // Kept across inputs, so memory that one input failed to give back would pile up; the size
    // check near the end catches it at the input that caused it.
    static cStaticMemPool s_pool("FuzzActions", 0x100000, 0);
    (void)s_bReady;
    if (size < HEAD) return 0;
    int count = 0;
    cType* const* types = Classes(count);
    // Low byte first, then wrapped into the table. The bytes 0x4E and 0x01 give 0x014E, which is
    // 334, and 334 % 76 is 30: gcDoPlayerSetViewport, counting from 0. Both bytes are widened to
    // int, so the index cannot be negative.
    cType* type = types[(data[0] | (data[1] << 8)) % count];
    // A false result drops the input before anything is measured or run.
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    // The baseline for the leak check, taken before the first node is made.
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    // Camera states left by an earlier input would make a failure depend on the order of inputs,
    // and it could not be repeated from its own input alone. There is no reset between the two
    // passes, so the second starts with the cameras as the first left them.
    gcViewport::ResetAll();
    ReadAndUse(type, s_pool, true);
    CheckCameras();
    ReadAndUse(type, s_pool, false);
    CheckCameras();
    // Both nodes and their copies must be gone by now, so any difference from the baseline is an
    // error. Only this pool is measured; the dispatcher's machine lives in its own.
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    // Covers the addresses recorded by both passes.
    for (const std::string& url : PlatShellRecorded())
        if (!IsOpenable(url)) std::abort();
    // Otherwise the list would grow with each input, and old addresses would be checked again
    // under a later one.
    PlatShellClearRecorded();
    return 0;
}

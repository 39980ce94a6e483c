// Fuzz target: the records of the script actions (and the case range), behind a valid object-file
// header. The first two bytes choose the class; the rest is its record. What was read is run,
// described, copied into a fresh object, visited and deleted, once inside a running script (a
// handler's, with its frame and event parameters, in a state of a dispatching state machine whose
// parent state handles the same message: fuzzvalues.h) and once outside any.
// Invariants: no read outside the file, no write outside the frame, texts stay within their
// buffers, no hang, and every object made is freed.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "fuzzinput.h"
#include "fuzzvalues.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdochangestate.h"
#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdofunction.h"
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdoloadmap.h"
#include "gcgamecore/gcaction/gcdoloadregionset.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdoplay2dsound.h"
#include "gcgamecore/gcaction/gcdoportalactivate.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"
#include "gcgamecore/gcaction/gcdoseteventobject.h"
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"
#include "gcgamecore/gcaction/gcdosetstringvalue.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdostatefunction.h"
#include "gcgamecore/gcaction/gcdostateparenthandler.h"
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
#include "gcgamecore/gcgame/gcdesiredportal.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

constexpr size_t HEAD = 2;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("actions");
    return s_path;
}

// The classes of the action family, in the order of their rows.
cType* const* Classes(int& count) {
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
                                     gcDoUISendMessage::Type()};
    count = static_cast<int>(sizeof(s_types) / sizeof(s_types[0]));
    return s_types;
}

cFuzzDispatch& Dispatcher() {
    static cFuzzDispatch s_dispatch;
    return s_dispatch;
}

bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    // The nodes that records of these classes hold.
    for (cType* type : {gcDesiredEntity::Type(), gcDesiredEventParams::Type(),
                        gcDesiredEnumerationEntry::Type(), gcDesiredPortal::Type()})
        if (!type) std::abort();
    int count = 0;
    cType* const* types = Classes(count);
    for (int i = 0; i < count; ++i)
        if (!types[i]) std::abort();
    Dispatcher();
    return true;
}

bool CountVisit(cBase*, cBase*, uintptr_t user) {
    ++*reinterpret_cast<int*>(user);
    return true;
}

// Runs, describes, copies and visits what was read.
void Use(gcExpression& node, cMemPool& pool) {
    node.Execute();
    char line[512];
    cTextWriter text(line, sizeof(line));
    node.DescribeLine(text);
    auto* copy = static_cast<gcExpression*>(node.GetType()->New(&pool, nullptr));
    if (!copy) std::abort();
    copy->CopyFrom(&node);
    int visited = 0;
    copy->ForEach(0x200, nullptr, &CountVisit, reinterpret_cast<uintptr_t>(&visited), 0);
    if (visited < 1) std::abort();
    delete copy;
}

struct cUse {
    gcExpression* node;
    cMemPool* pool;
};

void ReadAndUse(cType* type, cMemPool& pool, bool inScript) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    auto* node = static_cast<gcExpression*>(type->New(&pool, nullptr));
    if (!node) std::abort();
    node->Read(file, &pool);
    file.Close(true);
    if (inScript) {
        cUse use{node, &pool};
        Dispatcher().Dispatch(
            [](void* user) {
                auto* use = static_cast<cUse*>(user);
                Use(*use->node, *use->pool);
            },
            &use);
    } else {
        Use(*node, pool);
    }
    delete node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_pool("FuzzActions", 0x100000, 0);
    (void)s_bReady;
    if (size < HEAD) return 0;
    int count = 0;
    cType* const* types = Classes(count);
    cType* type = types[(data[0] | (data[1] << 8)) % count];
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    ReadAndUse(type, s_pool, true);
    ReadAndUse(type, s_pool, false);
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}

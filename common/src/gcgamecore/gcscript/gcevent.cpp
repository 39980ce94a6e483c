/*
 * Runs the expression list of a script event and reports the event's creation, reading and
 * destruction to the debug hooks. RaiseInContext opens a gcScriptContext for the given params and
 * frame, and Execute runs the list inside it under profiler scopes. The expressions reach event,
 * params and frame through that current context, so it must be in place before the list runs.
 */
#include "gcgamecore/gcscript/gcevent.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cprofilegroupholder.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gcexpression.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"

// The name is not part of the record, so reading leaves m_sName as it is.
struct gcEvent::Record : cRecord<gcEvent, cBase, gcEvent::VERSION, gcEvent::VERSION, cField<&gcEvent::m_list>,
                                 cField<&gcEvent::m_guid>> {};

cCLASS_TYPE(gcEvent, "Event", 105, cBase);
cCLASS_FOREACH(gcEvent);

gcEvent::gcEvent(cBase* owner, const char* name) : cBase(owner), m_sName(name) {
    gcScriptDebugHooks::Notify(gcScriptDebugHooks::EVENT_CREATED, this);
}

gcEvent::~gcEvent() {
    // The hook is told before the list is cleared, so it can still look at the nodes.
    gcScriptDebugHooks::Notify(gcScriptDebugHooks::EVENT_DESTROYED, this);
    m_list.Clear();
}

#if !defined(KG_FINAL)
void gcEvent::Write(cFile& file) const {
    // An event gets its guid on the first write if it has none; a valid one is kept, so that it
    // stays the same from save to save.
    if (!m_guid.IsValid()) cRandomGUID(m_guid);
    Record::Write(*this, file);
}

void gcEvent::GetName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_sName ? m_sName : "", size);
}
#endif

bool gcEvent::Read(cFile& file, cMemPool* pool) {
    const bool ok = Record::Read(*this, file, pool);
    // The hook is told even when reading failed.
    gcScriptDebugHooks::Notify(gcScriptDebugHooks::EVENT_READ, this);
    return ok;
}

void gcEvent::CopyFrom(const cBase* source) {
    const gcEvent* from = DynamicCast<gcEvent>(source);
    if (!from || from == this) return;
    cBase::operator=(*from);
    // Assigning the list clones its nodes, so each event owns its own. The guid is not copied,
    // which keeps it from being shared by two events.
    m_list = from->m_list;
    m_sName = from->m_sName;
}

float gcEvent::RaiseInContext(gcEventParams& params, gcScriptFrame& frame) {
    // Events can raise further events from their scripts; the limit ends such a chain before it
    // exhausts the stack. The refused event returns 0 and runs nothing.
    if (gcScriptContext::GetDepth() >= MAX_NESTING) {
        char name[LABEL_SIZE];
        GetFullName(name, sizeof(name));
        cLogWarning("Script nesting too deep in [%s]", name);
        return 0.0f;
    }
    // This object has to live until Execute returns, because the list looks up the current
    // context.
    gcScriptContext context(&params, &frame, this);
    return Execute();
}

float gcEvent::Execute() {
    static cProfileGroupHolder s_group("Script");
    static char s_sLabel[LABEL_SIZE];
    cProfileScope outer(s_group.Get());
    if (cProfiler::IsEnabled()) {
        // The label's formatting is left out of the measurement.
        cProfiler::PauseCurrent();
        GetFullName(s_sLabel, sizeof(s_sLabel));
        cProfiler::ResumeCurrent();
    }
    cProfileScope inner(s_group.Get(), this, s_sLabel);
    return m_list.Execute();
}

void gcEvent::GetFullName(char* out, int size) const { cBase::GetOwnerPathName(this, out, size); }

#if !defined(KG_FINAL)
void gcEvent::DescribeFirstLine(cTextWriter& text) const {
    if (const gcExpression* first = m_list.GetFirst()) first->DescribeLine(text);
}
#endif

void gcEvent::EnableEvents(bool enable) {
    // This is a counter, not a switch: from 1, two disabling calls lead to -1, and two enabling
    // calls are needed to return to 1. An enabling call too many asserts and is capped at 1.
    s_nEnableEvents += enable ? 1 : -1;
    if (s_nEnableEvents > 1) {
        cASSERTEXPR(false, "s_nEnableEvents <= 1", nullptr);
        s_nEnableEvents = 1;
    }
}

/*
 * An event with a name and no behaviour of its own: raising it gives 0, and reading checks the
 * block's version and passes over the content.
 */
#include "gcgamecore/gcevent.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(gcEvent, "Event", 105, cBase);

#if !defined(KG_FINAL)
void gcEvent::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    {
        cWriteBlock list(file, 1);
        list.WriteU32(0);
        list.End();
    }
    block.WriteGUID(m_guid);
    block.End();
}
#endif

bool gcEvent::Read(cFile& file, cMemPool*) {
    cReadBlock block(file, VERSION, true);
    const bool ok = block.IsVersion(VERSION);
    if (ok) {
        block.Skip();
    } else {
        block.ReadFailed(Type()->GetTypeName(), VERSION);
    }
    block.End();
    return ok;
}

// A source that is no event, or is this event itself, leaves the name as it was.
void gcEvent::CopyFrom(const cBase* source) {
    const gcEvent* from = DynamicCast<gcEvent>(source);
    if (from && from != this) m_sName = from->m_sName;
}

float gcEvent::Raise(gcEventParams&, gcScriptFrame&) { return 0.0f; }

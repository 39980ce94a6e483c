/*
 * Adds a fixed array of events to eSurface and carries them through saving, loading, visiting and
 * copying. Each of these methods handles the eSurface part first and then walks the events in
 * index order, which keeps the written and read layouts the same. Loading also accepts older
 * records that hold fewer events.
 */
#include "gcgamecore/gcgame/gcsurface.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(gcSurface, "Surface", 126, eSurface);

namespace {

// The first record version that holds each event.
constexpr uint32_t EVENT_VERSION[gcSurface::NUM_EVENTS] = {2, 3, 4, 4, 5};

}  // namespace

gcSurface::gcSurface(cBase* owner) : eSurface(owner) {}

#if !defined(KG_FINAL)
void gcSurface::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eSurface::Write(file);
    for (const gcEvent& event : m_aEvents) block << event;
    block.End();
}
#endif

bool gcSurface::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && eSurface::Read(file, pool);
    if (ok) {
        // A version 3 record, for example, supplies events 0 and 1 only; events 2 to 4 are not
        // read and keep their values.
        for (int i = 0; i < NUM_EVENTS; ++i)
            if (block.GetVersion() >= EVENT_VERSION[i]) block >> m_aEvents[i];
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    return ok;
}

bool gcSurface::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                        uint32_t options) {
    const bool result = eSurface::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    for (gcEvent& event : m_aEvents) visit.Child(&event);
    return result;
}

void gcSurface::CopyFrom(const cBase* source) {
    eSurface::CopyFrom(source);
    const gcSurface* surface = DynamicCast<gcSurface>(source);
    // The base part is already copied here; a source of another type has no events to give.
    if (!surface || surface == this) return;
    for (int i = 0; i < NUM_EVENTS; ++i) m_aEvents[i].CopyFrom(&surface->m_aEvents[i]);
}

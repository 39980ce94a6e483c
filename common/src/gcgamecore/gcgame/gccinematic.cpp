/*
 * Defines a cinematic, which owns its playing instances, and replicates those instances between
 * peers. The writer sends one entry for each instance whose cinematic is not streamed, and the
 * reader ends its own such instances before it rebuilds them from the entries. Each entry is a
 * true bit, the cinematic's handle and the instance's state, and a false bit closes the list.
 */
#include "gcgamecore/gcgame/gccinematic.h"

#include <initializer_list>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcreplication.h"

cCLASS(gcCinematic, "Cinematic", 355,
       cRecord<gcCinematic, cObject, gcCinematic::VERSION, gcCinematic::VERSION,
               cField<&gcCinematic::m_Events>, cField<&gcCinematic::m_bSkippable>,
               cField<&gcCinematic::m_bCancelable>, cField<&gcCinematic::m_bGlobalSubtitles>,
               cField<&gcCinematic::m_SubtitleWidget>, cField<&gcCinematic::m_SpeakerWidget>,
               cOnRead<&gcCinematic::KeepDialogWidgets>, cField<&gcCinematic::OnEnded>>);
cCLASS_FOREACH(gcCinematic);
cCLASS_STARTUP(gcCinematicGroup);

// Relies on the instance's destructor to unlink it from this cinematic's list; if it stayed
// linked, the loop would meet the same deleted pointer again.
gcCinematic::~gcCinematic() {
    while (gcCinematicInstance* instance = m_pFirstInstance) delete instance;
}

// Returns null when there is no game or no pool. A new instance is in no list until Start links
// it, so a caller that does not start it has to delete it, as ReadEntry does.
gcCinematicInstance* gcCinematic::CreateInstance() {
    gcGame* game = gcGame::Get();
    cMemPool* pool = game ? game->GetCinematicPool() : nullptr;
    return pool ? static_cast<gcCinematicInstance*>(cNewObject<gcCinematicInstance>(pool, this)) : nullptr;
}

void gcCinematic::KeepDialogWidgets() {
    const cType* dialogType = gcUILayer::GetDialogType();
    for (gcUILayerWidgetRef* widget : {&m_SubtitleWidget, &m_SpeakerWidget}) {
        const cObject* owner = widget->GetOwner();
        // A widget whose owner is not a dialog loses that owner but keeps its item pair. Without a
        // known dialog type nothing is changed.
        if (owner && dialogType && !owner->IsA(dialogType))
            *widget = gcUILayerWidgetRef(nullptr, widget->GetItemPair());
    }
}

bool gcCinematic::IsStreamed() const { return DynamicCast<gcStreamedCinematic>(GetOwner()) != nullptr; }

// -- Replication ----------------------------------------------------------------------------------

namespace {

void WriteInstances(cBitStreamWriter& out) {
    // The list runs in start order, and the reader starts entries as they arrive, so both sides
    // keep the same order.
    for (gcCinematicInstance* i = gcCinematicInstance::GetFirst(); i; i = i->GetNext()) {
        gcCinematic* cinematic = i->GetCinematic();
        if (!cinematic || cinematic->IsStreamed()) continue;
        out.TransferBool(true);
        cinematic->GetHandle().Transfer(out);
        i->WriteNetState(out);
    }
    out.TransferBool(false);
}

void EndOrdinaryInstances() {
    for (gcCinematicInstance* i = gcCinematicInstance::GetFirst(); i;) {
        // Taken before End, which may delete the instance.
        gcCinematicInstance* next = i->GetNext();
        const gcCinematic* cinematic = i->GetCinematic();
        if (cinematic && !cinematic->IsStreamed()) i->End(false);
        i = next;
    }
}

// The state of an entry that cannot be played, read so the stream stays in step.
void DropState(cBitStreamReader& in) {
    gcCinematicInstance scratch;
    // ReadNetState reads all its fields before it checks them, so a scratch instance with no
    // cinematic consumes the same bits as a real one. Its result does not matter here.
    scratch.ReadNetState(in);
}

bool ReadEntry(cBitStreamReader& in) {
    cHandle handle;
    handle.ReadBits(in);
    gcCinematic* cinematic = DynamicCast<gcCinematic>(handle.Get());
    gcCinematicInstance* instance =
        cinematic && !cinematic->IsStreamed() ? cinematic->CreateInstance() : nullptr;
    // A time line without events ends at its start: nothing would be left to read into.
    if (!instance || cinematic->GetNumEvents() == 0) {
        delete instance;
        DropState(in);
        cLogError("ReplicateInstances: no cinematic for replicated instance [%08x]", handle.GetValue());
        return false;
    }
    // Start comes first because it links the instance and resets the time line, which ReadNetState
    // then fills in. With raise false, the start notification is not sent.
    instance->Start(nullptr, 0.0f, false);
    if (instance->ReadNetState(in)) return true;
    // A refused state leaves the next cinematic cleared by Start, so this End deletes the
    // instance. The log line below therefore uses the cinematic.
    instance->End(false);
    cLogError("ReplicateInstances: bad state for an instance of cinematic [%s]", cinematic->GetName());
    return false;
}

}  // namespace

bool gcCinematic::ReplicateInstances(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.GetOutStream();
        if (out) WriteInstances(*out);
        // Results of the single transfers are not collected in WriteInstances; a stream that ran
        // full is noticed here.
        return out && !out->IsOverflow();
    }
    cBitStreamReader* in = replication.IsReadOp() ? replication.GetInStream() : nullptr;
    if (!in) return false;
    // Clears the way first, so the incoming entries replace the running instances and do not play
    // beside them.
    EndOrdinaryInstances();
    bool ok = true;
    while (ok && in->ReadBool() && !in->IsUnderrun()) ok = ReadEntry(*in);
    return ok && !in->IsUnderrun();
}

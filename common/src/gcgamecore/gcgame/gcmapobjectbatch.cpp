// Objects that scripts load into the running map in batches, and delete again by dynamic group.
#include "ccore/cassert.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cstreamops.h"
#include "ccore/cthread.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

// The dynamic marks an object of the map carries.
uint32_t DynamicMarks(const cObject& object) { return object.GetFlags() & gcMap::MARK_DYNAMIC; }

// A dynamic mark alone does not count; the object must be a stored one too. HasUnbatchedObjects
// and WriteDynamicObjects share this test, so they agree on which templates belong to scripts.
bool IsDynamicTemplate(const cObject& object) {
    return (object.GetFlags() & cObject::OF_STORED) != 0 && DynamicMarks(object) != 0;
}

// Entry layout: type id in 32 bits, GUID, mark in 32 bits. ReadObjectBatch relies on this order. A
// null type is written as id 0.
void WriteEntry(cBitStreamWriter& stream, const cType* type, const cGUID& guid, uint32_t mark) {
    stream.TransferU(static_cast<uint32_t>(type ? type->GetTypeId() : 0), 32, true);
    guid.Transfer(stream);
    stream.TransferU(mark, 32, true);
}

}  // namespace

void gcMap::ClearBatch() {
    // Resetting the entries also drops their type and result pointers, so no stale object stays
    // reachable from the static batch.
    for (BatchEntry& entry : s_aBatch) entry = BatchEntry();
    s_nBatchCount = 0;
}

void gcMap::BeginObjectLoad(cHandleT<gcEntity> listener) {
    // The flag stays up until CompleteObjectLoad, or until EndObjectLoad finds the batch empty, so
    // a second Begin cannot replace the listener of a running batch.
    if (HasMapFlags(MF_BATCHQUEUED)) {
        cLogWarning("Object background load already queued. Ignoring.");
        return;
    }
    m_hBatchListener = listener;
    s_nBatchCount = 0;
    SetMapFlags(MF_BATCHQUEUED, true);
}

void gcMap::LoadObject(int group, const cType* type, const cGUID& guid) {
    cASSERTEXPR(type != nullptr, "pType != NULL", nullptr);
    if (!type) return;
    if (!guid.IsValid()) {
        cLogError("LoadObject: Invalid GUID specified. Type [%s]", type->GetDisplayName());
    } else if (s_nBatchCount >= MAX_BATCH_OBJECTS) {
        cLogError("LoadObject: Cannot load more than [%i] objects per batch", MAX_BATCH_OBJECTS);
    } else if (group != 0 && group != 1) {
        cLogError("LoadObject: Invalid group [%i]", group);
    } else {
        // The group picks one mark bit: group 0 gives MARK_DYNAMIC0, group 1 the bit above it.
        // Deletion by group later finds the objects through that bit.
        s_aBatch[s_nBatchCount++] = {type, nullptr, guid, MARK_DYNAMIC0 << group};
        char text[CGUID_TEXT_SIZE];
        cLogInfo("LoadObject: %s [%s] set to load into group [%i].", type->GetDisplayName(),
                 guid.Format(text), group);
    }
}

void gcMap::EndObjectLoad() {
    if (!HasMapFlags(MF_BATCHQUEUED)) {
        cLogError("Object background Begin/End mismatch!");
        return;
    }
    // An empty batch is dropped here without a message to the listener. Otherwise the flag stays
    // up and UpdateObjectLoad starts the load.
    if (s_nBatchCount == 0) SetMapFlags(MF_BATCHQUEUED, false);
}

void gcMap::DeleteDynamicLoadedObjects(int group, cHandleT<gcEntity> listener) {
    // Each group has one mark bit; a group below 0 means every group.
    if (group > 1) {
        cLogError("DeleteDynamicLoadedObjects: Invalid group [%i]", group);
        return;
    }
    // s_nDeleteGroup has to stay the same across both steps of UpdateObjectDeletion, so a second
    // request is refused until the first is done.
    if (HasMapFlags(MF_DELETEREQUESTED | MF_DELETING)) {
        cLogWarning("DeleteDynamicLoadedObjects: Already in progress. Ignoring.");
        return;
    }
    SetMapFlags(MF_DELETEREQUESTED, true);
    m_hDeletionListener = listener;
    s_nDeleteGroup = group < 0 ? -1 : group;
}

void gcMap::TellListener(cHandleT<gcEntity>& listener, int message, cObject* object, float param1) {
    // The handle is resolved again for each message, because the script run by an earlier one may
    // have destroyed the entity. A listener that is gone is skipped silently.
    gcEntity* entity = gcEntityLayer::Resolve(listener);
    if (!entity) return;
    gcEntityLayer* entities = gcEntityLayer::Get();
    gcEventParams params(entities->AsObject(entity), object);
    gcScriptFrame frame(param1);
    entities->HandleSystemMessage(entity, 1, 3, message, &params, &frame);
}

void gcMap::UpdateObjectLoad() {
    // True means entities were destroyed in this very update; loading then waits for a later one.
    if (UpdateObjectDeletion()) return;
    // Regions, cinematics and batches share one background loader, so a queued batch waits until
    // the other two are finished.
    if (HasMapFlags(MF_REGIONLOADING | MF_CINEMATICLOADING) || !HasMapFlags(MF_BATCHQUEUED)) return;
    SetMapFlags(MF_BATCHLOADING, true);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (!loader.IsIdle()) {
        loader.CountFrame();
        return;
    }
    if (s_nBatchCount > 0) {
        loader.LoadObjects(s_nBatchCount, s_aBatch);
        // The empty batch is what moves the sequence on: the next call that finds the loader idle
        // skips the block above and reaches CompleteObjectLoad.
        ClearBatch();
        return;
    }
    CompleteObjectLoad();
}

void gcMap::CompleteObjectLoad() {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    cLogInfo("[%i] objects loaded in [%i/%i] frames.", loader.GetObjectCount(),
             static_cast<int>(loader.GetFrameCounter()), REPORTED_FRAMES);
    // Flags and listener are cleared before any message goes out, so a listener may begin its next
    // batch from within its handler.
    SetMapFlags(MF_BATCHLOADING | MF_BATCHQUEUED, false);
    loader.ClearFrameCounter();
    cHandleT<gcEntity> listener = m_hBatchListener;
    m_hBatchListener = cHandleT<gcEntity>();
    // The float is the entry's index in the batch, and failed entries leave gaps: if entries 0 and
    // 2 of three load, the listener hears 0 and 2.
    for (int i = 0; gcEntityLayer::Resolve(listener) && i < loader.GetObjectCount(); ++i)
        if (cObject* object = loader.GetObjects()[i].pResult)
            TellListener(listener, 44, object, static_cast<float>(i));
    // A last message without an object marks the end of the batch, and it is sent even when no
    // entry loaded.
    TellListener(listener, 44, nullptr, 0.0f);
    loader.ClearObjects();
    loader.ClearFailed();
}

// Runs over two updates: the first destroys the entities, the second releases the objects they
// were made from. A batch being loaded postpones both.
bool gcMap::UpdateObjectDeletion() {
    if (HasMapFlags(MF_BATCHLOADING)) return false;
    // For group 1 the mask is MARK_DYNAMIC0 << 1; for -1 it is MARK_DYNAMIC, which covers both
    // groups.
    const uint32_t mark = s_nDeleteGroup < 0 ? MARK_DYNAMIC : MARK_DYNAMIC0 << s_nDeleteGroup;
    if (HasMapFlags(MF_DELETEREQUESTED)) {
        gcEntityLayer::Get()->DestroyDynamicInPool(nullptr, mark);
        SetMapFlags(MF_DELETEREQUESTED, false);
        SetMapFlags(MF_DELETING, true);
        return true;
    }
    if (!HasMapFlags(MF_DELETING)) return false;
    // Repeated in the second step to catch entities that appeared since the first one.
    gcEntityLayer::Get()->DestroyDynamicInPool(nullptr, mark);
    // Pointers into the marked objects must be dropped before ReleaseMark lets those objects go.
    OnPoolReset(nullptr, mark);
    ReleaseMark(mark);
    SetMapFlags(MF_DELETING, false);
    if (s_nDeleteGroup < 0)
        cLogInfo("%s dynamically loaded objects deleted...", "All");
    else
        cLogInfo("Group [%i] dynamically loaded objects deleted...", static_cast<int>(s_nDeleteGroup));
    cHandleT<gcEntity> listener = m_hDeletionListener;
    m_hDeletionListener = cHandleT<gcEntity>();
    TellListener(listener, 7, nullptr, 0.0f);
    // The deletion is finished, so a queued batch may start within the same update.
    return false;
}

void gcMap::LoadObjectsNow() {
    if (s_nBatchCount == 0) return;
    gcBackgroundLoader::Get().WaitForRun();
    // UpdateObjectLoad ignores a batch without this flag, and the loop below would then never see
    // the count fall.
    SetMapFlags(MF_BATCHQUEUED, true);
    UpdateObjectLoad();
    while (s_nBatchCount > 0 || HasMapFlags(MF_BATCHLOADING)) {
        cThread::Yield();
        UpdateObjectLoad();
    }
}

void gcMap::RaiseObjectLoaded() {
    if (s_nBatchCount == 0) return;
    gcEvent& event = m_aEvents[EVENT_OBJECTLOADED];
    for (int i = 0; i < s_nBatchCount; ++i) {
        if (!s_aBatch[i].pResult) continue;
        gcEventParams params(nullptr, s_aBatch[i].pResult);
        gcScriptFrame frame(static_cast<float>(i));
        event.Raise(params, frame);
    }
    // A closing event without an object tells scripts that the batch is complete. The batch is
    // cleared after it, since the loop above still reads the entries.
    gcEventParams params;
    gcScriptFrame frame;
    event.Raise(params, frame);
    ClearBatch();
}

bool gcMap::IsInObjectBatch(const cGUID& guid) const {
    for (int i = 0; i < s_nBatchCount; ++i)
        if (s_aBatch[i].guid == guid) return true;
    return false;
}

bool gcMap::HasUnbatchedObjects() const {
    cGroup* templates = FindOwnGroup(gcEntityLayer::TemplateType());
    int count = 0;
    for (cObject* object = templates ? templates->GetFirst() : nullptr; object;
         object = templates->GetNext(object)) {
        if (!IsDynamicTemplate(*object)) continue;
        ++count;
        if (!IsInObjectBatch(object->GetGUID())) return true;
    }
    // Finds the opposite mismatch: every template is in the batch, yet the batch lists more. Two
    // templates against three entries give true.
    return count != s_nBatchCount;
}

void gcMap::WriteDynamicObjects(cBitStreamWriter& stream) const {
    cGroup* templates = FindOwnGroup(gcEntityLayer::TemplateType());
    // Gathered first because the count precedes the entries in the stream. The cap is the same
    // limit that ReadObjectBatch accepts.
    const cObject* listed[MAX_BATCH_OBJECTS];
    int count = 0;
    for (cObject* object = templates ? templates->GetFirst() : nullptr; object && count < MAX_BATCH_OBJECTS;
         object = templates->GetNext(object))
        if (IsDynamicTemplate(*object)) listed[count++] = object;
    stream.TransferS(count, 32, true);
    for (int i = 0; i < count; ++i)
        WriteEntry(stream, listed[i]->GetType(), listed[i]->GetGUID(), DynamicMarks(*listed[i]));
}

// RestoreObjectBatch reads this form, listener first. WriteDynamicObjects writes no listener, so
// its data suits ReadObjectBatch alone.
void gcMap::WriteObjectBatch(cBitStreamWriter& stream) const {
    stream << m_hBatchListener;
    stream.TransferS(s_nBatchCount, 32, true);
    for (int i = 0; i < s_nBatchCount; ++i)
        WriteEntry(stream, s_aBatch[i].pType, s_aBatch[i].guid, s_aBatch[i].nFlags);
}

bool gcMap::ReadObjectBatch(cBitStreamReader& stream) {
    const int32_t count = stream.ReadS(32, true);
    // Checked before ClearBatch, so a bad count leaves the present batch untouched.
    if (count < 0 || count > MAX_BATCH_OBJECTS) {
        cLogError("ReadObjectBatch: Invalid object count [%i]", static_cast<int>(count));
        return false;
    }
    ClearBatch();
    for (int i = 0; i < count && !stream.IsUnderrun(); ++i) {
        const uint32_t typeId = stream.ReadU(32, true);
        cGUID guid;
        guid.ReadBits(stream);
        const uint32_t mark = stream.ReadU(32, true);
        const cType* type = typeId < static_cast<uint32_t>(cType::MAX_TYPES)
                                ? cType::Find(static_cast<int>(typeId))
                                : nullptr;
        if (!type || !type->IsDerivedFrom(cObject::Type())) {
            cLogError("ReadObjectBatch: Unknown object type [%u] skipped", typeId);
            // All three fields were consumed already, so skipping the entry keeps the stream
            // aligned. The batch may end up with fewer than count entries.
            continue;
        }
        s_aBatch[s_nBatchCount++] = {type, nullptr, guid, mark & MARK_DYNAMIC};
    }
    if (!stream.IsUnderrun()) return true;
    // A stream that ended early may have filled entries with meaningless values, so the whole
    // batch is discarded.
    ClearBatch();
    return false;
}

bool gcMap::RestoreObjectBatch(cBitStreamReader& stream) {
    stream >> m_hBatchListener;
    if (!ReadObjectBatch(stream)) return false;
    // With the flag up, the next UpdateObjectLoad picks the entries up as if scripts had queued
    // them.
    SetMapFlags(MF_BATCHQUEUED, true);
    return true;
}

// The replicated state of streamed cinematics: which packages the slots hold, and where the
// request path stands. Everything read comes from a peer or a save file: a slot GUID loads only
// when a configuration of the map or a loaded region names it, and a state that names what this
// machine does not hold is read and dropped, failing the step.
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcnet/gcreplication.h"

namespace {

// The flags the state carries, in stream order.
constexpr uint32_t STATE_FLAGS[] = {
    gcMap::MF_CINEMATIC_1000,   gcMap::MF_CINEMATIC_2000, gcMap::MF_CINEMATIC_8000, gcMap::MF_CINEMATIC_4000,
    gcMap::MF_CINEMATIC_200000, gcMap::MF_CINEMATIC_200,  gcMap::MF_CINEMATIC_400};

// Sends the first half and then the second, 32 bits each, so a GUID takes 64 bits; ReadGUID has to
// take the halves in the same order.
void WriteGUID(cBitStreamWriter& out, const cGUID& guid) {
    out.TransferU(guid.GetFirst(), 32, true);
    out.TransferU(guid.GetSecond(), 32, true);
}

// The halves go through locals because C++ does not fix the order in which arguments are
// evaluated: two reads inside the constructor call could swap them.
cGUID ReadGUID(cBitStreamReader& in) {
    const uint32_t first = in.ReadU(32, true);
    const uint32_t second = in.ReadU(32, true);
    return cGUID(first, second);
}

// A package's replicated instance that this machine has no package for.
void DropPackageState(cBitStreamReader& in) {
    // A clear leading flag means that no instance follows, so nothing more is taken from the
    // stream.
    if (!in.ReadBool()) return;
    gcCinematicInstance scratch;
    scratch.ReadNetState(in);
}

}  // namespace

// Loads one package and returns only when the load is over. The current index is left on the other
// slot (slot 0 sets it to 1, slot 1 to 0), so the caller has to put its own value back. Only slots
// 0 and 1 make sense here.
void gcStreamedCinematic::LoadSlot(int slot, const cGUID& guid) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // A run already in progress has to end before the index changes and a new load is asked for.
    loader.WaitForRun();
    s_nStreamedCinematic = 1 - slot;
    loader.LoadStreamedCinematic(guid);
    // The request is only started above: the result can be taken once this second wait is over.
    loader.WaitForRun();
    loader.TakeStreamedCinematicResult();
    loader.ClearFrameCounter();
    loader.SetReported(false);
    loader.ClearFailed();
}

// The writer sends one GUID for each slot, a default one for an empty slot, so the reader needs no
// count. The reader first removes the current package and then loads, slot by slot, what it does
// not hold yet. Having no stream, or no map when reading, counts as success.
bool gcStreamedCinematic::ReplicateSlots(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.GetOutStream();
        if (!out) return true;
        for (gcStreamedCinematic* package : s_pStreamedCinematics)
            WriteGUID(*out, package ? package->GetGUID() : cGUID());
        return !out->IsOverflow();
    }
    cBitStreamReader* in = replication.IsReadOp() ? replication.GetInStream() : nullptr;
    gcMap* map = gcMap::Get();
    if (!in || !map) return true;
    // FindConfig below depends on what the map and its regions have loaded, so pending loads
    // finish first.
    map->WaitForLoads();
    if (gcStreamedCinematic* current = GetCurrent()) {
        // The entities that live in the package's pool go first, while the package and its pool
        // still exist.
        gcEntityLayer::Get()->DestroyPoolEntities(cMemPool::GetPool(current));
        DeletePackage(current, map);
    }
    if (gcGame* game = gcGame::Get()) game->ReleaseStreaming();
    const int current = s_nStreamedCinematic;
    bool ok = true;
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        const cGUID guid = ReadGUID(*in);
        if (in->IsUnderrun()) return false;
        // An invalid GUID, or one the slot already holds, starts no load and leaves the slot as it
        // is.
        if (!guid.IsValid() || IsNamed(s_pStreamedCinematics[slot], guid)) continue;
        if (!FindConfig(guid)) {
            char text[CGUID_TEXT_SIZE];
            cLogError("ReplicateSlots: streamed cinematic [%s] is not part of the loaded map or regions",
                      guid.Format(text));
            // The failure is remembered but the loop goes on, so the next slot's GUID is still
            // read from its place in the stream.
            ok = false;
            continue;
        }
        LoadSlot(slot, guid);
    }
    // Each LoadSlot call moved the index, so the value from before the loop returns.
    s_nStreamedCinematic = current;
    return ok;
}

// The stream holds, in order: a presence bit for each slot, followed by the package's own state if
// set; the current index; the STATE_FLAGS bits; a presence bit and GUID for the package to load;
// the queued GUID. ReadState has to consume exactly this sequence.
bool gcStreamedCinematic::ReplicateState(gcReplication& replication) {
    gcMap* map = gcMap::Get();
    if (!map) return true;
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.GetOutStream();
        if (!out) return true;
        for (gcStreamedCinematic* package : s_pStreamedCinematics) {
            out->TransferBool(package != nullptr);
            if (package) package->Replicate(replication);
        }
        out->TransferS(s_nStreamedCinematic, 32, true);
        for (uint32_t flag : STATE_FLAGS) out->TransferBool(map->HasMapFlags(flag));
        // The configuration pointer means nothing on another machine, so its GUID travels and
        // ReadState finds the configuration again with FindConfig.
        const gcStreamedCinematicConfig* toLoad = map->m_pStreamedCinematicToLoad;
        out->TransferBool(toLoad != nullptr);
        if (toLoad) WriteGUID(*out, toLoad->m_cinematic);
        WriteGUID(*out, map->m_queuedStreamedCinematic);
        return !out->IsOverflow();
    }
    cBitStreamReader* in = replication.IsReadOp() ? replication.GetInStream() : nullptr;
    return !in || ReadState(map, replication, *in);
}

// Package states are applied as they are read. The rest goes into locals and is checked first, so
// a damaged tail changes neither the index nor the map's flags and requests.
bool gcStreamedCinematic::ReadState(gcMap* map, gcReplication& replication, cBitStreamReader& in) {
    bool ok = true;
    for (gcStreamedCinematic* package : s_pStreamedCinematics) {
        if (!in.ReadBool()) continue;
        if (package) {
            package->Replicate(replication);
            continue;
        }
        // What follows may hold entities this machine has none of: the rest cannot be trusted.
        DropPackageState(in);
        cLogError("ReplicateState: no streamed cinematic in a slot the state fills");
        return false;
    }
    const int32_t slot = in.ReadS(32, true);
    uint32_t flags = 0;
    for (uint32_t flag : STATE_FLAGS) flags |= in.ReadBool() ? flag : 0;
    const bool hasToLoad = in.ReadBool();
    const cGUID toLoad = hasToLoad ? ReadGUID(in) : cGUID();
    const cGUID queued = ReadGUID(in);
    gcStreamedCinematicConfig* config = hasToLoad ? FindConfig(toLoad) : nullptr;
    // The index selects one of two slots, so a value such as -1 or 2 is refused, as is a stream
    // that ended early.
    if (in.IsUnderrun() || slot < 0 || slot > 1) {
        cLogError("ReplicateState: damaged streamed-cinematic state");
        return false;
    }
    // An unknown package to load fails the step, yet the remaining state is still applied, with no
    // package set to load.
    if (hasToLoad && !config) {
        cLogError("ReplicateState: the streamed cinematic to load is not part of the loaded map or regions");
        ok = false;
    }
    s_nStreamedCinematic = slot;
    for (uint32_t flag : STATE_FLAGS) map->SetMapFlags(flag, (flags & flag) != 0);
    // The loading flag is not among STATE_FLAGS and so does not come with the state; it is cleared
    // explicitly.
    map->SetMapFlags(gcMap::MF_CINEMATICLOADING, false);
    map->m_pStreamedCinematicToLoad = config;
    map->m_queuedStreamedCinematic = queued;
    return ok;
}

#pragma once
// The process-wide instance table behind handles: 8,192 slots, indexed by a handle's low 16 bits,
// and 256 bins of registered objects by the low 8 bits of their network id. Beside the bins, an
// open-addressing index from network id to slot finds an object in O(1). Add and Remove take the
// table's lock; Find reads the index without it while no change is under way (a sequence count
// tells) and takes the lock otherwise; resolving a handle reads a slot without it.

#include <cstdint>

class cObject;
class cCriticalSection;
class cHandle;

class cManager {
public:
    static constexpr int MAX_INSTANCES = 8192;
    static constexpr int BIN_COUNT = 256;
    // Entries of the id index: twice the slots, so that probes stay short with a full table.
    static constexpr int INDEX_SIZE = 2 * MAX_INSTANCES;

    cManager() = delete;

    // Registers the object (not null, not registered, with a GUID) in the first free slot from
    // where the last search ended, wrapping round, and gives it its handle (the slot index and a
    // new odd check value in the high 16 bits, never the slot's previous handle); appends it to its
    // bin's ring. False, with nothing changed, when every slot is taken or the object already has
    // a handle.
    static bool Add(cObject* object);
    // Unregisters the object: clears its slot and takes it out of its bin. Its own handle keeps
    // its value, which resolves to nothing from now on.
    static void Remove(cObject* object);
    // The registered object with the network id (of several, the one registered first); null for
    // 0 or none. The id is the one the object had when it registered.
    static cObject* Find(uint32_t networkId);

    // The registered object in the lowest occupied slot, and the one in the next higher occupied
    // slot after the object's; null at the end. Walk under GetLock.
    static cObject* GetFirst();
    static cObject* GetNext(const cObject* object);
    // The table's lock, made on first use.
    static cCriticalSection& GetLock();

    // The object in a slot (index 0..MAX_INSTANCES-1, else null); for handle resolution.
    static cObject* GetSlot(uint32_t index) { return index < MAX_INSTANCES ? s_pInstances[index] : nullptr; }

private:
    static cObject* s_pInstances[MAX_INSTANCES];
    static cObject* s_bins[BIN_COUNT];
    static int s_nNextIndex;
};

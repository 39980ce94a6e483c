/*
 * Holds the program's one configuration: four records for core, engine, network and game, each in
 * a fixed slot. The constructor fills the slots with default records, Read takes them from a file,
 * and Initialize then fills any slot left empty. The slot number ties it all together:
 * GetRecordType, the order in the file and the casts of the getters have to agree on it. gcConfig
 * creates, loads and deletes the object.
 */
#include "gcgamecore/gcgame/gcconfiguration.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eengineconfig.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "nwnetwork/nwconfigbase.h"

cCLASS_TYPE(gcConfiguration, "Configuration", 440, cObject);

gcConfiguration* gcConfiguration::s_pInstance = nullptr;

// Returns null if there is no pool, no allocator or no memory, so callers have to test the result.
gcConfiguration* gcConfiguration::Create(cMemPool* pool) {
    constexpr uint32_t ALIGN = alignof(gcConfiguration) > 4 ? alignof(gcConfiguration) : 4u;
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    void* memory =
        allocator ? allocator->Alloc(sizeof(gcConfiguration), ALIGN, cSOURCE_FILE, __LINE__) : nullptr;
    return memory ? new (memory) gcConfiguration() : nullptr;
}

gcConfiguration::gcConfiguration(cBase* owner) : cObject(owner) {
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
    SetName(cCore::GetPlatformName(cCore::GetPlatform()));
    SetGUID(cGUID(1, 1));
    for (int i = 0; i < NUM_RECORDS; ++i) m_apRecords[i] = MakeRecord(i);
}

gcConfiguration::~gcConfiguration() {
    // Goes backwards, so the records are deleted in the reverse of the order in which they were
    // made.
    for (int i = NUM_RECORDS - 1; i >= 0; --i) {
        delete m_apRecords[i];
        m_apRecords[i] = nullptr;
    }
    if (s_pInstance == this) s_pInstance = nullptr;
}

// Index 3, and any other number without a case, means the game record. Reordering the cases would
// break the getters and the reading of existing files.
cType* gcConfiguration::GetRecordType(int i) {
    switch (i) {
        case 0:
            return cConfigBase::Type();
        case 1:
            return eConfigBase::Type();
        case 2:
            return nwConfigBase::Type();
        default:
            return gcConfig::Type();
    }
}

// New records come from the pool that holds the configuration, or from the global pool if it lies
// in none.
cBase* gcConfiguration::MakeRecord(int i) {
    cMemPool* pool = cMemPool::GetPool(this);
    if (!pool) pool = cMemPool::GetGlobal();
    return GetRecordType(i)->New(pool, this);
}

#if !defined(KG_FINAL)
void gcConfiguration::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    // Written in slot order, which ReadRecords relies on: the references carry no slot number
    // here.
    for (const cBase* record : m_apRecords) block.WriteObjectRef(record);
    block.End();
}
#endif

// A record of another class is skipped (its slot left empty for Initialize to fill); only a
// damaged file or a record that does not read fails.
bool gcConfiguration::ReadRecords(cReadBlock& block, cMemPool* pool) {
    bool ok = true;
    for (int i = 0; i < NUM_RECORDS && ok; ++i) {
        const bool made = block.CreateObject(pool, this, m_apRecords[i], GetRecordType(i));
        if (made && m_apRecords[i]) ok = m_apRecords[i]->Read(block.GetFile(), pool);
    }
    return ok && !block.HasFailed();
}

bool gcConfiguration::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // Each part is read only if the one before succeeded, so another version stops before the base
    // class is read. The block is ended either way, but Initialize runs only after success.
    bool ok = block.IsVersion(1) && cObject::Read(file, pool) && ReadRecords(block, pool);
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

void gcConfiguration::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, callBase);
    for (int i = 0; i < NUM_RECORDS; ++i) {
        // Replaces a record of the wrong class as well as filling an empty slot; deleting a null
        // pointer is harmless. Making the record can fail, hence the second test before it is
        // initialized.
        if (!m_apRecords[i] || !m_apRecords[i]->IsType(GetRecordType(i))) {
            delete m_apRecords[i];
            m_apRecords[i] = MakeRecord(i);
        }
        if (m_apRecords[i]) m_apRecords[i]->Initialize(pool, callBase);
    }
}

void gcConfiguration::CopyFrom(const cBase* source) {
    if (!source || source == this || !source->IsA(Type())) return;
    const auto* other = static_cast<const gcConfiguration*>(source);
    cObject::operator=(*other);
    for (int i = 0; i < NUM_RECORDS; ++i) m_apRecords[i] = other->m_apRecords[i];
}

bool gcConfiguration::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    // Visits the records after the base class. What their visits return does not enter the result,
    // which is the base class's alone.
    for (cBase* record : m_apRecords) visit.Child(record);
    return result;
}

// The casts in these getters are unchecked and rely on the slot order of GetRecordType. An empty
// slot gives null.
cConfigBase* gcConfiguration::GetCoreConfig() const { return static_cast<cConfigBase*>(m_apRecords[0]); }
eConfigBase* gcConfiguration::GetEngineConfig() const { return static_cast<eConfigBase*>(m_apRecords[1]); }
nwConfigBase* gcConfiguration::GetNetworkConfig() const { return static_cast<nwConfigBase*>(m_apRecords[2]); }
gcConfig* gcConfiguration::GetGameConfig() const { return static_cast<gcConfig*>(m_apRecords[3]); }

#pragma once
// The configuration object: the one file that holds the core's, the engine's, the network's and
// the game core's configuration records, read once at start-up (gcConfig::Load). One lives at a
// time. Type "gcConfiguration", "Configuration", id 440, parent cObject, folder "Configurations",
// extension "cfg", flags 1; named after the platform, GUID 00000001:00000001.
//
// Its record is a version-1 block (1 only): the cObject part, then the four records in order, each
// as an owned object (type id, -1 for none, then its record). A record stored as a class other than
// its slot's is skipped, and Initialize gives the slot a fresh record of the right class.

#include <cstdint>

#include "ccore/cobject.h"

class cConfigBase;
class eConfigBase;
class gcConfig;
class nwConfigBase;

class gcConfiguration : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Configurations";
    static constexpr const char* TYPE_EXTENSION = "cfg";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 1;
    static constexpr int NUM_RECORDS = 4;

    static cType* Type();

    // A new configuration in the pool (at alignof at least); null when the pool has no room.
    static gcConfiguration* Create(cMemPool* pool);

    // Becomes the live configuration (asserting "s_pInstance == NULL" when another one lives),
    // takes the platform's name and GUID 00000001:00000001, and makes the four records with their
    // defaults in its own pool.
    explicit gcConfiguration(cBase* owner = nullptr);
    // Deletes the records, game core's first; no live configuration any more when this was it.
    ~gcConfiguration() override;
    gcConfiguration(const gcConfiguration&) = delete;
    gcConfiguration& operator=(const gcConfiguration&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's set-up when callBase is set; each record of the wrong class (or missing) replaced
    // by a fresh one; then each record's Initialize.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part; the records are shared, not copied.
    void CopyFrom(const cBase* source) override;
    // The cObject part, then each record.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The live configuration; null when there is none.
    static gcConfiguration* Get() { return s_pInstance; }

    cConfigBase* GetCoreConfig() const;
    eConfigBase* GetEngineConfig() const;
    nwConfigBase* GetNetworkConfig() const;
    gcConfig* GetGameConfig() const;
    // Record i (0 core, 1 engine, 2 network, 3 game core); null outside 0..3.
    cBase* GetRecord(int i) const { return i >= 0 && i < NUM_RECORDS ? m_apRecords[i] : nullptr; }

private:
    // The class record i must have.
    static cType* GetRecordType(int i);
    // A fresh record of slot i's class in the configuration's pool.
    cBase* MakeRecord(int i);
    bool ReadRecords(cReadBlock& block, cMemPool* pool);

    static gcConfiguration* s_pInstance;

    cBase* m_apRecords[NUM_RECORDS] = {};
};

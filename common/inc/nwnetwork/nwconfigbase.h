#pragma once
// "Network Config": the network module's settings that come with the game's data. At most one
// lives at a time; the game configuration makes it by type. Type "nwConfigBase", "Network Config",
// id 652, made by id.
//
// Its record is a version-1 block: the cBase part, the game version (i32), the game port (u16),
// the reliable buffer size (i32), the lock-step flag (bool), an integer service setting (i32), the
// service game name and the service key (32 raw characters each).

#include <cstdint>

#include "ccore/cbase.h"

class cReadBlock;
class cWriteBlock;

// A text of at most 31 characters kept in 32 bytes, stored as its 32 raw bytes.
struct nwConfigText {
    static constexpr int SIZE = 32;
    char m_text[SIZE] = {};

    // Cut to 31 characters (null is empty).
    void Set(const char* text);
    const char* c_str() const { return m_text; }
    void Write(cWriteBlock& block) const;
    // Terminated whatever the bytes held.
    void Read(cReadBlock& block);
};

class nwConfigBase : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int32_t DEFAULT_SERVICE_SETTING = 167936;

    // The record of nwConfigBase.
    static cType* Type();

    // The defaults: game version 101, port 9876, buffers of 16,384 bytes, no lock-step, service
    // game "testgame" with an empty key. Becomes the live record (asserting "s_pInstance == NULL"
    // when another one lives).
    explicit nwConfigBase(cBase* owner = nullptr);
    // No live record any more.
    ~nwConfigBase() override;
    nwConfigBase(const nwConfigBase&) = delete;
    nwConfigBase& operator=(const nwConfigBase&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Reads version 1 only; another version reports "Read failed for object of type:
    // [nwConfigBase]. FileVersion: [%i/1]", is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies every setting from an nwConfigBase; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // The live record; null when there is none.
    static nwConfigBase* Get() { return s_pInstance; }

    int32_t m_nGameVersion;
    uint16_t m_nGamePort;
    int32_t m_nBufferSize;
    bool m_bLockStep = false;
    int32_t m_nServiceSetting = DEFAULT_SERVICE_SETTING;
    nwConfigText m_sServiceGameName;
    // A secret of the online service: never logged or shown.
    nwConfigText m_sServiceKey;

private:
    struct Record;
    static nwConfigBase* s_pInstance;
};

#pragma once
// The game's settings part: profiles, save games and options, with the requests that scripts latch
// and the map update carries out between frames. Type "gcGameSettings", "Game Settings", id 435,
// parent cBase, made by id.
//
// TODO(save games): the profiles, the save buffers and the request handling; here the record is an
// empty version-1 block, no profile is stored and requests are only latched and cleared.

#include <cstdint>

#include "ccore/cbase.h"

class gcProfile;

class gcGameSettings : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // The requests that a map's end drops.
    static constexpr uint32_t REQUEST_SAVE = 0x1;
    static constexpr uint32_t REQUEST_RESTORE = 0x2;

    static cType* Type();

    explicit gcGameSettings(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The base's set-up when callBase is set.
    void Initialize(cMemPool* pool, bool callBase) override;

    uint32_t GetRequests() const { return m_nRequests; }
    void SetRequests(uint32_t requests) { m_nRequests |= requests; }
    // Drops the save and restore requests.
    void ClearRequests() { m_nRequests &= ~(REQUEST_SAVE | REQUEST_RESTORE); }
    // A save game or a profile is being restored.
    bool IsRestoringGame() const { return m_bRestoringGame; }
    bool IsRestoringProfile() const { return m_bRestoringProfile; }

    // Looks for the stored profiles; none here.
    void ListStoredProfiles();
    int GetNumStoredProfiles() const;
    // The index of the newest stored profile; -1 for none.
    int GetNewestStoredProfile() const;
    // The profile in use; null for none.
    gcProfile* GetCurrentProfile() const;
    // Carries out the latched requests.
    void ProcessRequests();

private:
    struct Record;

    uint32_t m_nRequests = 0;
    bool m_bRestoringGame = false;
    bool m_bRestoringProfile = false;
};

#pragma once
// A save request: what eMemCardPlatform::Save writes. A stack object of the caller, held around a
// group of storage calls; the live requests are counted (the first opens storage, the last closes
// it). The title and display names are for platforms that show them.

#include <cstdint>

struct eMemCardSaveRequest {
    eMemCardSaveRequest();
    ~eMemCardSaveRequest();
    eMemCardSaveRequest(const eMemCardSaveRequest&) = delete;
    eMemCardSaveRequest& operator=(const eMemCardSaveRequest&) = delete;

    // Live save requests.
    static int32_t GetCount() { return s_nCount; }

    const char* m_szFolder = nullptr;
    const char* m_szName = nullptr;
    const char16_t* m_szTitle = nullptr;
    const char16_t* m_szDisplayName1 = nullptr;
    const char16_t* m_szDisplayName2 = nullptr;
    uint32_t m_nHeader = 0;
    const void* m_pData = nullptr;
    int32_t m_nSize = 0;
    bool m_bOverwrite = false;
    // 1 for profile and save-game items, 0 for the lock item.
    bool m_bFlag = false;

private:
    static int32_t s_nCount;
};

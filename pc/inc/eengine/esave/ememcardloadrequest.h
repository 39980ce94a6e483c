#pragma once
// A load request: what eMemCardPlatform::Load reads and what it expects. A stack object of the
// caller; the live requests are counted like save requests.

#include <cstdint>

struct eMemCardLoadRequest {
    eMemCardLoadRequest();
    ~eMemCardLoadRequest();
    eMemCardLoadRequest(const eMemCardLoadRequest&) = delete;
    eMemCardLoadRequest& operator=(const eMemCardLoadRequest&) = delete;

    // Live load requests.
    static int32_t GetCount() { return s_nCount; }

    const char* m_szFolder = nullptr;
    const char* m_szName = nullptr;
    uint32_t m_nHeader = 0;
    void* m_pData = nullptr;
    // Must equal the stored size.
    int32_t m_nSize = 0;

private:
    static int32_t s_nCount;
};

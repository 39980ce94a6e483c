// The sound data's PC part: its sample record in a DirectSound buffer.
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "eengine/eaudioplatform.h"
#include "eengine/esounddata.h"
#include "eengine/esoundplatformdata.h"

void eSoundData::PlatformRead(cFile& file, cMemPool* pool) {
    (void)pool;
    // TODO(rendering): the platform block's samples (format, byte count, PCM bytes) into a buffer
    // through SetSamples; until the sound-data reader lands the block is skipped.
    cReadBlock block(file, 1, true);
    block.Skip();
    block.End();
}

// The buffer and samples go before the record that points to them. Clearing the pointer makes a
// second call harmless.
void eSoundData::ReleasePlatformData() {
    if (!m_pPlatformData) return;
    if (m_pPlatformData->m_pBuffer) m_pPlatformData->m_pBuffer->Release();
    if (m_pPlatformData->m_pSamples) cMemFree(m_pPlatformData->m_pSamples);
    cMemFree(m_pPlatformData);
    m_pPlatformData = nullptr;
}

// Replaces any earlier samples with a copy in a new DirectSound buffer. If the buffer cannot be
// made or locked, the record stays with a null buffer, which ReleasePlatformData() accepts.
bool eSoundData::SetSamples(const WAVEFORMATEX& format, const void* samples, uint32_t bytes, cMemPool* pool) {
    ReleasePlatformData();
    if (!pool) pool = cMemPool::GetGlobal();
    void* memory = pool->GetAllocator()->Alloc(sizeof(eSoundPlatformData), 8, cSOURCE_FILE, __LINE__);
    if (!memory) return false;
    // The braces zero the record, so a release after an early failure finds null pointers and not
    // leftover memory.
    m_pPlatformData = new (memory) eSoundPlatformData{};
    m_pPlatformData->m_format = format;
    m_pPlatformData->nBytes = bytes;
    IDirectSound8* device = eAudioPlatform::GetDirectSound();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    // Volume, pan and frequency can only be changed later on a buffer created with these control
    // flags. LOCDEFER leaves the choice of hardware or software mixing until playback.
    desc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &m_pPlatformData->m_format;
    cFixedString text;
    if (!device || FAILED(device->CreateSoundBuffer(&desc, &m_pPlatformData->m_pBuffer, nullptr))) {
        m_pPlatformData->m_pBuffer = nullptr;
        text.Format("Failed to create DirectSound buffer! [%s]", GetName());
        cREPORT(text.c_str());
        return false;
    }
    void* locked = nullptr;
    DWORD nSize1 = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count is ignored and the lock starts at 0, so there is no
    // wrapped second part to ask for.
    if (FAILED(m_pPlatformData->m_pBuffer->Lock(0, bytes, &locked, &nSize1, nullptr, nullptr,
                                                DSBLOCK_ENTIREBUFFER))) {
        m_pPlatformData->m_pBuffer->Release();
        m_pPlatformData->m_pBuffer = nullptr;
        text.Format("Could not lock sound buffer! [%s]", GetName());
        cREPORT(text.c_str());
        return false;
    }
    [[maybe_unused]] const eSoundPlatformData* pData = m_pPlatformData;
    cASSERTEXPR(nSize1 == pData->nBytes, "( int )nSize1 == pData->nBytes", nullptr);
    std::memset(locked, 0, nSize1);
    // The smaller size bounds the copy on both sides. If 4096 bytes were locked for 4000 bytes of
    // samples, 4000 are copied and the last 96 keep the zeros.
    std::memcpy(locked, samples, nSize1 < bytes ? nSize1 : bytes);
    m_pPlatformData->m_pBuffer->Unlock(locked, nSize1, nullptr, 0);
    return true;
}

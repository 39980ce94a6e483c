// The sound data's PC part: its platform block (has-data, the wave format, the byte count and the
// PCM bytes) into a DirectSound buffer, the writer that reads the buffer back, and the release.
#include <algorithm>
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cmempoolscope.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eaudio/esoundplatformdata.h"
#include "eengine/ebase/eplatformblock.h"

namespace {

// The three control flags have to be asked for at creation: DirectSound refuses volume, pan or
// frequency changes on a buffer made without them. DSBCAPS_LOCDEFER leaves the choice of hardware
// or software mixing until the buffer is played.
constexpr DWORD BUFFER_FLAGS =
    DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// What a secondary buffer plays: PCM of 1 or 2 channels and 8 or 16 bits, whole frames.
bool IsPlayable(const WAVEFORMATEX& f) {
    // The last test ties the frame size to the other fields: 16-bit stereo must state 2 * 16 / 8 =
    // 4 bytes, 8-bit mono 1.
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Field by field, as Windows stores it: 18 bytes, little-endian.
void ReadFormat(cReadBlock& block, WAVEFORMATEX& f) {
    // The order of the reads is the layout itself (2+2+4+4+2+2+2 = 18 bytes), so it must change
    // together with WriteFormat.
    f.wFormatTag = block.ReadU16();
    f.nChannels = block.ReadU16();
    f.nSamplesPerSec = block.ReadU32();
    f.nAvgBytesPerSec = block.ReadU32();
    f.nBlockAlign = block.ReadU16();
    f.wBitsPerSample = block.ReadU16();
    f.cbSize = block.ReadU16();
}

#if !defined(KG_FINAL)
void WriteFormat(cWriteBlock& block, const WAVEFORMATEX& f) {
    block.WriteU16(f.wFormatTag);
    block.WriteU16(f.nChannels);
    block.WriteU32(f.nSamplesPerSec);
    block.WriteU32(f.nAvgBytesPerSec);
    block.WriteU16(f.nBlockAlign);
    block.WriteU16(f.wBitsPerSample);
    block.WriteU16(f.cbSize);
}
#endif

}  // namespace

// The old data goes first, so a block that is unreadable or says it has no samples leaves the
// sound without platform data. The order of the tests matters: the has-data flag is consumed only
// from a readable block, and for a streamed sound it is read but the samples are not loaded.
void eSoundData::PlatformRead(cFile& file, cMemPool* pool) {
    cMemPoolScope scope(pool);
    ReleasePlatformData();
    cReadBlock block(file, PLATFORM_VERSION, true);
    if (ePlatformBlockReadable(block, "eSoundData") && block.ReadBool() && !m_bStreamed)
        ReadSamples(block, pool);
    block.End();
}

// Format and count are read straight into the new record because LockNewBuffer takes both from
// there. When the samples cannot be held, the record stays in place with a null buffer.
void eSoundData::ReadSamples(cReadBlock& block, cMemPool* pool) {
    eSoundPlatformData* data = NewPlatformData(pool);
    if (!data) return;
    ReadFormat(block, data->m_format);
    data->nBytes = block.ReadU32();
    if (block.HasFailed()) return;
    // The count comes from the file: it must fit in what the block holds.
    // Samples that cannot be held (no device, no buffer, a count beyond the block) are passed over,
    // so that the block still ends where it was written.
    if (data->nBytes > block.GetBytesLeft()) {
        block.Skip();
        return ReportNoBuffer();
    }
    uint32_t locked = 0;
    void* bytes = LockNewBuffer(locked);
    if (!bytes) return block.Skip();
    // The copy is bounded by both the locked size and the file's count; the whole lock is zeroed
    // first, so bytes that are not filled have a defined value.
    const uint32_t take = std::min(locked, data->nBytes);
    std::memset(bytes, 0, locked);
    block.ReadRaw(static_cast<int>(take), bytes);
    // Unlock takes back the pointer and size that Lock gave. The second part is null because a
    // lock of the whole buffer from offset 0 does not wrap.
    data->m_pBuffer->Unlock(bytes, locked, nullptr, 0);
}

// Replaces any earlier record. A null pool means the global one. When the allocation fails the
// result and m_pPlatformData are both null. ReleasePlatformData later frees the memory without
// running a destructor.
eSoundPlatformData* eSoundData::NewPlatformData(cMemPool* pool) {
    ReleasePlatformData();
    if (!pool) pool = cMemPool::GetGlobal();
    void* memory = pool->GetAllocator()->Alloc(sizeof(eSoundPlatformData), alignof(eSoundPlatformData),
                                               cSOURCE_FILE, __LINE__);
    if (!memory) return nullptr;
    m_pPlatformData = new (memory) eSoundPlatformData{};
    return m_pPlatformData;
}

void eSoundData::ReportNoBuffer() const {
    cFixedString text;
    text.Format("Failed to create DirectSound buffer! [%s]", GetName());
    cREPORT(text.c_str());
}

// Needs m_pPlatformData with its format and byte count already set. On success the caller holds a
// lock on the entire buffer and must unlock it; on failure the problem is reported, m_pBuffer is
// null and lockedBytes is left alone.
void* eSoundData::LockNewBuffer(uint32_t& lockedBytes) {
    eSoundPlatformData* data = m_pPlatformData;
    // Cleared without a release, which is right only because both callers have just made the
    // record with NewPlatformData.
    data->m_pBuffer = nullptr;
    IDirectSound8* device = eAudioPlatform::GetDirectSound();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = BUFFER_FLAGS;
    desc.dwBufferBytes = data->nBytes;
    desc.lpwfxFormat = &data->m_format;
    // An empty count, an unplayable format and a missing device are ruled out before the call,
    // which goes through the device pointer.
    if (data->nBytes == 0 || !IsPlayable(data->m_format) || !device ||
        FAILED(device->CreateSoundBuffer(&desc, &data->m_pBuffer, nullptr))) {
        data->m_pBuffer = nullptr;
        ReportNoBuffer();
        return nullptr;
    }
    void* locked = nullptr;
    DWORD nSize1 = 0;
    if (FAILED(data->m_pBuffer->Lock(0, data->nBytes, &locked, &nSize1, nullptr, nullptr,
                                     DSBLOCK_ENTIREBUFFER))) {
        data->m_pBuffer->Release();
        data->m_pBuffer = nullptr;
        cFixedString text;
        text.Format("Could not lock sound buffer! [%s]", GetName());
        cREPORT(text.c_str());
        return nullptr;
    }
    [[maybe_unused]] const eSoundPlatformData* pData = data;
    // The callers do not lean on this check: they clamp their copies to the locked size.
    cASSERTEXPR(nSize1 == pData->nBytes, "( int )nSize1 == pData->nBytes", nullptr);
    lockedBytes = nSize1;
    return locked;
}

// The buffer and the sample memory go before the record that points to them. The final null makes
// a second call do nothing.
void eSoundData::ReleasePlatformData() {
    if (!m_pPlatformData) return;
    if (m_pPlatformData->m_pBuffer) m_pPlatformData->m_pBuffer->Release();
    if (m_pPlatformData->m_pSamples) cMemFree(m_pPlatformData->m_pSamples);
    cMemFree(m_pPlatformData);
    m_pPlatformData = nullptr;
}

// Copies the samples, so the caller keeps its own memory, which must hold at least the given
// number of bytes. Zero bytes fail in LockNewBuffer before anything is copied. A false result can
// leave a record without a buffer.
bool eSoundData::SetSamples(const WAVEFORMATEX& format, const void* samples, uint32_t bytes, cMemPool* pool) {
    eSoundPlatformData* data = NewPlatformData(pool);
    if (!data) return false;
    data->m_format = format;
    data->nBytes = bytes;
    uint32_t locked = 0;
    void* out = LockNewBuffer(locked);
    if (!out) return false;
    std::memset(out, 0, locked);
    std::memcpy(out, samples, std::min(locked, bytes));
    data->m_pBuffer->Unlock(out, locked, nullptr, 0);
    return true;
}

#if !defined(KG_FINAL)
// Writes what ReadSamples expects, in the same order: flag, format, count, bytes. The lock is
// tried before the flag is written, because a true flag promises that the rest follows. A streamed
// sound, or one without a buffer, gets a false flag alone.
void eSoundData::PlatformWrite(cFile& file) const {
    cWriteBlock block(file, PLATFORM_VERSION);
    const eSoundPlatformData* data = m_pPlatformData;
    IDirectSoundBuffer8* buffer = data && !m_bStreamed ? data->m_pBuffer : nullptr;
    void* locked = nullptr;
    DWORD size = 0;
    const bool has = buffer && SUCCEEDED(buffer->Lock(0, data->nBytes, &locked, &size, nullptr, nullptr,
                                                      DSBLOCK_ENTIREBUFFER));
    block.WriteBool(has);
    if (has) {
        WriteFormat(block, data->m_format);
        block.WriteU32(data->nBytes);
        const uint32_t take = std::min<uint32_t>(size, data->nBytes);
        block.WriteRaw(static_cast<int>(take), locked);
        // Bytes the buffer could not hand back keep the layout as zeros.
        block.WriteZeros(data->nBytes - take);
        buffer->Unlock(locked, size, nullptr, 0);
    }
    block.End();
}
#endif

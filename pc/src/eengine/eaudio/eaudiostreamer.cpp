/*
 * Streams one piece of music at a time by refilling one half of a looping buffer while the other
 * half plays. Open checks the file and records a request, Update carries out the switch and
 * decides when a half is due, and Execute does the reading and copying on the worker thread.
 * Update returns at once while the worker runs, so the wave file and the fill position are used by
 * one side at a time. Two buffers alternate, letting a new track be prepared while the old one is
 * still current.
 */
#include "eengine/eaudio/eaudiostreamer.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "eengine/eaudio/eaudioplatform.h"

namespace {

void CopyName(char* to, const char* from) {
    int i = 0;
    for (; from && from[i] && i < eAudioStreamer::NAME_SIZE - 1; ++i) to[i] = from[i];
    to[i] = 0;
}

}  // namespace

eAudioStreamer* eAudioStreamer::Get() {
    static eAudioStreamer s_streamer;
    return &s_streamer;
}

eAudioStreamer::eAudioStreamer() : cThread(PRIORITY_NORMAL, 0, nullptr, 0) {}

eAudioStreamer::~eAudioStreamer() {
    WaitForFinish();
    m_wave.Close();
}

IDirectSoundBuffer* eAudioStreamer::CreateStreamBuffer(int channels) {
    IDirectSound8* device = eAudioPlatform::GetDirectSound();
    const WORD align = static_cast<WORD>(channels * 2);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, static_cast<WORD>(channels), 44100, 44100u * align, align, 16, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    desc.dwBufferBytes = 2 * EAUDIOSTREAMBUFFERSIZE;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (!device || FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        cREPORT("Failed to create DirectSound buffer!");
        return nullptr;
    }
    return buffer;
}

// Starts with mono buffers; PrepareBuffer replaces one when a track needs two channels. A creation
// that fails leaves the slot null, to be tried again there.
bool eAudioStreamer::Init() {
    for (IDirectSoundBuffer*& buffer : m_apBuffers)
        if (!buffer) buffer = CreateStreamBuffer(1);
    return true;
}

bool eAudioStreamer::PrepareBuffer(int index, int channels) {
    IDirectSoundBuffer*& buffer = m_apBuffers[index];
    WAVEFORMATEX format{};
    if (buffer && SUCCEEDED(buffer->GetFormat(&format, sizeof(format), nullptr)) &&
        format.nChannels == channels) {
        buffer->Stop();
        return true;
    }
    if (buffer) buffer->Release();
    buffer = CreateStreamBuffer(channels);
    return buffer != nullptr;
}

// Opens the file just to check its format; the worker opens it again by name. The buffer returned
// is the one not current, and it stays silent until Update has switched and filled it. A second
// successful Open before that Update replaces the first request.
IDirectSoundBuffer* eAudioStreamer::Open(const char* name, int32_t startByte, bool loop) {
    CopyName(m_szPendingName, name);
    m_nPendingStart = startByte > 0 ? startByte : 0;
    m_bPendingLoop = loop;
    eWaveFile file;
    if (!file.OpenRead(m_szPendingName)) return nullptr;
    const WAVEFORMATEX& format = file.GetFormat();
    // The stream plays 16-bit frames of one or two channels; anything else would divide by a zero
    // frame size or play as noise.
    if (format.wBitsPerSample != 16 || (format.nChannels != 1 && format.nChannels != 2) ||
        format.nBlockAlign != format.nChannels * 2) {
        cLogWarning("eAudioStreamer: Only 16-bit music of 1 or 2 channels can stream! [%s]", m_szPendingName);
        // The empty name makes SwitchTrack drop a request still waiting from an earlier Open.
        m_szPendingName[0] = 0;
        return nullptr;
    }
    const int next = 1 - m_nCurrentBuffer;
    if (!PrepareBuffer(next, format.nChannels)) return nullptr;
    file.Close();
    m_bSwitchRequested = true;
    return m_apBuffers[next];
}

void eAudioStreamer::ReleaseBuffer(IDirectSoundBuffer* pDSBuffer) {
    cASSERTEXPR(IsStreamed(pDSBuffer), "IsStreamed( pDSBuffer )", nullptr);
    // The current track is closed at the next Update, since the worker may be reading its file
    // now. Otherwise the pending request is cancelled by clearing its name. Neither path frees the
    // buffer.
    if (pDSBuffer == m_apBuffers[m_nCurrentBuffer]) {
        m_bCloseRequested = true;
    } else {
        m_szPendingName[0] = 0;
        m_nPendingStart = 0;
        m_bPendingLoop = false;
    }
}

bool eAudioStreamer::IsStreamed(const IDirectSoundBuffer* buffer) const {
    return buffer && (buffer == m_apBuffers[0] || buffer == m_apBuffers[1]);
}

void eAudioStreamer::CloseFile() {
    m_wave.Close();
    // A piece shorter than one fill still has its first half to play.
    if (m_bStarted) m_bReady = false;
}

void eAudioStreamer::Update() {
    if (IsRunning()) return;
    if (m_bCloseRequested) {
        CloseFile();
        m_bCloseRequested = false;
    }
    // A fill that the switch has just started is the worker's until its run ends.
    if (SwitchTrack()) return;
    Service();
}

bool eAudioStreamer::SwitchTrack() {
    if (!m_bSwitchRequested) return false;
    m_bSwitchRequested = false;
    if (!m_szPendingName[0]) return false;
    // Closing the old file is what makes Execute open the new one.
    m_wave.Close();
    m_nCurrentBuffer = 1 - m_nCurrentBuffer;
    m_bLoop = m_bPendingLoop;
    m_nStart = m_nPendingStart;
    CopyName(m_szCurrentName, m_szPendingName);
    // A close asked for the previous track must not hit the new one.
    m_bCloseRequested = false;
    m_bStarted = false;
    m_bReady = false;
    IDirectSoundBuffer* buffer = m_apBuffers[m_nCurrentBuffer];
    if (!buffer) return false;
    // The scheduled half carries over from the previous track and may be 1, so playback has to
    // begin where the first fill goes.
    buffer->SetCurrentPosition(static_cast<DWORD>(m_nScheduledHalf * EAUDIOSTREAMBUFFERSIZE));
    m_nFills = 0;
    StartFill(m_nScheduledHalf);
    return true;
}

// Playback starts once the first half is ready, and the other half is then scheduled. After that,
// the play cursor entering the half filled last means the other has finished: with 0 and 1 filled,
// reaching 1 triggers a refill of 0. m_bReady is false during a fill, so no second one is
// scheduled.
void eAudioStreamer::Service() {
    IDirectSoundBuffer* buffer = m_apBuffers[m_nCurrentBuffer];
    if (!m_bReady || !buffer) return;
    if (!m_bStarted) {
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        m_bStarted = true;
        if (m_wave.IsOpen() && !m_bCloseRequested) {
            m_nScheduledHalf = 1 - m_nScheduledHalf;
            StartFill(m_nScheduledHalf);
        } else {
            m_bReady = false;
        }
        return;
    }
    if (!m_wave.IsOpen()) return;
    DWORD play = 0;
    if (FAILED(buffer->GetCurrentPosition(&play, nullptr))) return;
    const DWORD begin = static_cast<DWORD>(m_nScheduledHalf * EAUDIOSTREAMBUFFERSIZE);
    if (play >= begin && play < begin + EAUDIOSTREAMBUFFERSIZE) {
        // That half has started playing: fill the one that has just finished.
        m_nScheduledHalf = 1 - m_nScheduledHalf;
        StartFill(m_nScheduledHalf);
    }
}

void eAudioStreamer::StartFill(int half) {
    cASSERTEXPR(!IsRunning(), "!IsRunning( )", nullptr);
    if (IsRunning()) return;
    // Both fields are set before Run because the worker reads the first and sets the second;
    // clearing m_bReady afterwards could erase a finished fill.
    m_nFillHalf = half;
    m_bReady = false;
    Run();
}

uint8_t* eAudioStreamer::LockHalf() {
    IDirectSoundBuffer* buffer = m_apBuffers[m_nCurrentBuffer];
    void* pMem1 = nullptr;
    DWORD nSize1 = 0;
    // The range lies within one half and never wraps past the buffer's end, so no second pointer
    // is requested.
    if (!buffer || FAILED(buffer->Lock(static_cast<DWORD>(m_nFillHalf * EAUDIOSTREAMBUFFERSIZE),
                                       EAUDIOSTREAMBUFFERSIZE, &pMem1, &nSize1, nullptr, nullptr, 0)))
        return nullptr;
    cASSERT(pMem1 != NULL);
    cASSERT((int)nSize1 == EAUDIOSTREAMBUFFERSIZE);
    if (!pMem1 || static_cast<int32_t>(nSize1) != EAUDIOSTREAMBUFFERSIZE) {
        buffer->Unlock(pMem1, nSize1, nullptr, 0);
        return nullptr;
    }
    m_apLocked[m_nFillHalf] = pMem1;
    return static_cast<uint8_t*>(pMem1);
}

void eAudioStreamer::Execute() {
    if (!m_wave.IsOpen()) {
        if (!m_wave.OpenRead(m_szCurrentName)) return;
        m_nDataSize = static_cast<int32_t>(m_wave.GetDataSize());
        const int32_t align = m_wave.GetFormat().nBlockAlign;
        // Rounds up to a whole frame: with align 4, a start of 10 becomes 13 / 4 * 4 = 12. A start
        // beyond the data wraps round, and the second rounding covers a data size that is not a
        // whole number of frames.
        const int32_t start = (m_nStart + align - 1) / align * align;
        m_nReadPos = m_nDataSize > 0 ? start % m_nDataSize : 0;
        m_nReadPos -= m_nReadPos % align;
        m_wave.Seek(m_nReadPos);
    }
    uint8_t* half = LockHalf();
    if (!half) {
        m_bCloseRequested = true;
        return;
    }
    int32_t filled = 0;
    bool ended = false;
    // A looping piece of 40 bytes would fill a half of 100 as 40 + 40 + 20, leaving m_nReadPos at
    // 20 for the next fill. A read that returns nothing ends the loop, which could otherwise spin
    // forever.
    while (filled < m_nHalfSize && !ended) {
        if (m_nReadPos >= m_nDataSize) {
            // A looping piece wraps as often as the half needs; an empty one has nothing to repeat.
            ended = !m_bLoop || m_nDataSize <= 0 || !m_wave.Seek(0);
            m_nReadPos = 0;
            continue;
        }
        const int32_t want =
            m_nDataSize - m_nReadPos < m_nHalfSize - filled ? m_nDataSize - m_nReadPos : m_nHalfSize - filled;
        const int32_t got = m_wave.Read(half + filled, want);
        if (got <= 0) {
            ended = true;
            break;
        }
        filled += got;
        m_nReadPos += got;
    }
    if (filled < m_nHalfSize) {
        // Zero is silence in 16-bit PCM; without it, samples from an earlier fill would be heard
        // after the end.
        std::memset(half + filled, 0, static_cast<size_t>(m_nHalfSize - filled));
        m_bCloseRequested = true;
    }
    m_apBuffers[m_nCurrentBuffer]->Unlock(half, static_cast<DWORD>(m_nHalfSize), nullptr, 0);
    m_apLocked[m_nFillHalf] = nullptr;
    ++m_nFills;
    m_bReady = true;
}

void eAudioStreamer::Shutdown() {
    // The worker uses the file and the buffers, so it must finish before either goes.
    WaitForFinish();
    m_wave.Close();
    for (IDirectSoundBuffer*& buffer : m_apBuffers) {
        if (buffer) buffer->Release();
        buffer = nullptr;
    }
    m_szPendingName[0] = m_szCurrentName[0] = 0;
    m_bReady = m_bSwitchRequested = m_bStarted = false;
    m_bCloseRequested = false;
    // Open takes slot 1 - m_nCurrentBuffer, so the next track begins in slot 0.
    m_nCurrentBuffer = 1;
    m_nScheduledHalf = 0;
    m_nFills = 0;
}

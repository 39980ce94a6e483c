// Sound buffers of the DirectSound stand-in. A secondary buffer's bytes stay here and are handed
// to its OpenAL source in chunks from a feed cursor a little ahead of the play cursor, widened to
// stereo with the buffer's pan; so bytes locked into a playing buffer sound on its next lap. The
// volume is the source's gain and the frequency its pitch.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsinternal.h"
#include "dsound/dsoundplat.h"

namespace dsplat {

// Turns a cyclic block of PCM bytes into sound through a streaming OpenAL source, and answers
// DirectSound calls about it. Play merely marks the buffer as playing; the sound starts when Feed
// next runs, takes back played chunks through Reclaim, tops up the queue through QueueChunk and
// starts the source. The play cursor is worked out from the oldest queued chunk, so the chunk list
// must mirror the OpenAL queue in order. Feed, Reclaim, Flush and GetState take no lock themselves
// and expect the caller to hold the one from GetLock. A primary buffer has neither bytes nor a
// source, so its calls branch off before touching either.
std::atomic<UINT> Buffer::s_nLive{0};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

HRESULT Injected(const char* name) { return Refuse(name, "failure injected", DSERR_GENERIC); }

// The gains of the two speakers for a pan: the far one attenuated by |pan| hundredths of a
// decibel, the near one kept.
void PanGains(LONG pan, float* left, float* right) {
    // Hundredths of a decibel become an amplitude factor by 10^(-|pan|/2000): a pan of 2000 is 20
    // dB, which leaves the left speaker 0.1 and the right one 1.0.
    const float far = std::pow(10.0f, -static_cast<float>(pan < 0 ? -pan : pan) / 2000.0f);
    *left = pan > 0 ? far : 1.0f;
    *right = pan < 0 ? far : 1.0f;
}

// Expects a sample already within 16 bits, which SampleAt ensures.
int16_t Scale(int sample, float gain) {
    if (gain == 1.0f) return static_cast<int16_t>(sample);
    const long v = std::lround(static_cast<float>(sample) * gain);
    // PanGains gives no gain above 1, so the clamp changes nothing for its values; it keeps the
    // narrowing cast in range should a larger gain be passed.
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

// Brings both sample sizes to the signed 16-bit range. 8-bit PCM is unsigned around 128, so 0
// gives -32768, 128 gives 0 and 255 gives 32512.
int SampleAt(const uint8_t* p, int bits) {
    if (bits == 8) return (static_cast<int>(p[0]) - 128) << 8;
    // 16-bit samples are little-endian, and the cast through uint16_t to int16_t restores the
    // sign: bytes 0x00 0x80 give -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

// Volume, pan and frequency stay at 0 here, which match a new OpenAL source's gain and pitch of 1,
// so neither has to be applied.
Buffer::Buffer(std::shared_ptr<Mixer> mixer, DWORD flags, std::shared_ptr<SoundBytes> bytes)
    : m_pMixer(std::move(mixer)), m_pBytes(std::move(bytes)), m_nFlags(flags) {
    m_pMixer->Add(this);
    if (!IsPrimary()) CreateSource();
}

// Copies the controls but not the playback state: the duplicate starts stopped at byte 0 with one
// reference of its own. The original must be a secondary buffer, since a source is created and the
// format's rate read without a check. The pan needs no call here because QueueChunk reads it for
// each chunk.
Buffer::Buffer(const Buffer& original)
    : IDirectSoundBuffer(),
      m_pMixer(original.m_pMixer),
      m_pBytes(original.m_pBytes),
      m_nFlags(original.m_nFlags),
      m_nVolume(original.m_nVolume),
      m_nPan(original.m_nPan),
      m_nFrequency(original.m_nFrequency) {
    m_pMixer->Add(this);
    CreateSource();
    ApplyGain();
    ApplyPitch();
}

void Buffer::CreateSource() {
    ++s_nLive;
    m_pMixer->Use();
    alGenSources(1, &m_nSource);
    alSourcei(m_nSource, AL_SOURCE_RELATIVE, AL_TRUE);
    // A source placed relative to the listener and without rolloff is not attenuated by distance,
    // so its loudness comes from the gain and the samples alone.
    alSourcef(m_nSource, AL_ROLLOFF_FACTOR, 0.0f);
    // Sends the left and right channels straight to their own speakers, so the pan mixed into the
    // samples is not spread again by the output's virtual speaker positions.
    alSourcei(m_nSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

// Runs under the lock that Release takes. The buffer leaves the mixer's list first; then the
// source is stopped and its queue detached, because OpenAL refuses to delete buffers still
// attached to a source.
Buffer::~Buffer() {
    m_pMixer->Remove(this);
    if (IsPrimary()) return;
    m_pMixer->Use();
    alSourceStop(m_nSource);
    alSourcei(m_nSource, AL_BUFFER, 0);
    alDeleteSources(1, &m_nSource);
    // Queued and spare OpenAL buffers are gathered into one list, so one call deletes both.
    for (const Chunk& chunk : m_chunks) m_free.push_back(chunk.m_nBuffer);
    if (!m_free.empty()) alDeleteBuffers(static_cast<ALsizei>(m_free.size()), m_free.data());
    --s_nLive;
}

ULONG Buffer::AddRef() { return ++m_nRefs; }

ULONG Buffer::Release() {
    const ULONG refs = --m_nRefs;
    if (refs == 0) {
        // The last reference to the mixer goes after the lock: its destructor joins the feeding
        // thread, which takes the lock.
        std::shared_ptr<Mixer> mixer = m_pMixer;
        Guard guard(GetLock());
        delete this;
    }
    // The count was copied before the delete, as the member is gone by now.
    return refs;
}

HRESULT Buffer::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) {
    if (TakeFailure("GetFormat")) return Injected("GetFormat");
    if (IsPrimary()) return Refuse("GetFormat", "the primary buffer's format is not kept", DSERR_UNSUPPORTED);
    // A call with a null format to ask for the size is refused, unlike one with a null written,
    // which is optional.
    if (!format || size < sizeof(WAVEFORMATEX))
        return Refuse("GetFormat", "no room for the format", DSERR_INVALIDPARAM);
    *format = m_pBytes->m_format;
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

// Checks the format and stores nothing: mixing stays at Mixer::RATE, and GetFormat refuses on a
// primary buffer.
HRESULT Buffer::SetFormat(const WAVEFORMATEX* format) {
    if (TakeFailure("SetFormat")) return Injected("SetFormat");
    if (!IsPrimary()) return Refuse("SetFormat", "a secondary buffer's format is fixed", DSERR_INVALIDCALL);
    if (m_pMixer->m_nLevel < DSSCL_PRIORITY)
        return Refuse("SetFormat", "the priority level is needed", DSERR_PRIOLEVELNEEDED);
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4
    // bytes.
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
        format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return Refuse("SetFormat", "only PCM of 1 or 2 channels and 8 or 16 bits", DSERR_BADFORMAT);
    return DS_OK;
}

HRESULT Buffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (TakeFailure("Play")) return Injected("Play");
    if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING))
        return Refuse("Play", "reserved values, priorities and flags but DSBPLAY_LOOPING",
                      DSERR_INVALIDPARAM);
    if (IsPrimary()) {
        if (!(flags & DSBPLAY_LOOPING))
            return Refuse("Play", "the primary buffer must loop", DSERR_INVALIDPARAM);
        return DS_OK;
    }
    Guard guard(GetLock());
    // On a buffer that is already playing just the loop flag changes; the cursor stays where it
    // is.
    m_bLooping = (flags & DSBPLAY_LOOPING) != 0;
    if (!m_bPlaying) {
        m_bPlaying = true;
        // Were this left set from an earlier one-shot, the next Reclaim would find an empty queue
        // and stop the buffer before a chunk was queued.
        m_bEnded = false;
        m_nFeed = m_nPlay;
    }
    return DS_OK;
}

HRESULT Buffer::Stop() {
    if (TakeFailure("Stop")) return Injected("Stop");
    if (IsPrimary()) return DS_OK;
    Guard guard(GetLock());
    // Must come before the playing flag is cleared, since Reclaim does nothing on a stopped
    // buffer. It brings the play cursor up to date, so a later Play resumes there.
    Reclaim();
    m_bPlaying = false;
    Flush();
    return DS_OK;
}

// Gives out pointers straight into the bytes that duplicates share, in two parts when the range
// wraps. With 1000 bytes, offset 900 and length 300, the first part is 100 bytes at 900 and the
// second 200 bytes at 0.
HRESULT Buffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                     DWORD flags) {
    if (TakeFailure("Lock")) return Injected("Lock");
    if (IsPrimary()) return Refuse("Lock", "the primary buffer cannot be written", DSERR_INVALIDCALL);
    if (!part1 || !bytes1 || (flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)))
        return Refuse("Lock", "no first part, or flags but DSBLOCK_FROMWRITECURSOR and DSBLOCK_ENTIREBUFFER",
                      DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    const DWORD size = GetSize();
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = m_nFeed;
    // Tested after the write cursor flag, so the whole buffer from byte 0 wins when both are
    // given.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return Refuse("Lock", "an offset or a size outside the buffer", DSERR_INVALIDPARAM);
    const DWORD first = std::min(bytes, size - offset);
    if (first < bytes && !part2)
        return Refuse("Lock", "a wrapping lock without a second part", DSERR_INVALIDPARAM);
    *part1 = m_pBytes->m_data.data() + offset;
    *bytes1 = first;
    // Taken after the checks, so a refused Lock leaves the forced size for a later one. It can
    // shrink the reported first part but not enlarge it, and the second part is unaffected.
    if (const DWORD forced = TakeLockSize()) *bytes1 = std::min(forced, first);
    if (part2) *part2 = first < bytes ? m_pBytes->m_data.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
}

// Has nothing to copy, because writes went directly into the buffer's bytes; it just checks that
// the parts lie inside them.
HRESULT Buffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
    if (TakeFailure("Unlock")) return Injected("Unlock");
    if (IsPrimary()) return Refuse("Unlock", "the primary buffer cannot be written", DSERR_INVALIDCALL);
    const uint8_t* begin = m_pBytes->m_data.data();
    const uint8_t* end = begin + GetSize();
    auto inside = [&](LPVOID p, DWORD n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        // A zero length passes with whatever pointer, so the null second part of an unwrapped lock
        // is accepted. Comparing n with the room left avoids forming a pointer past the end.
        return n == 0 || (q >= begin && q <= end && n <= static_cast<DWORD>(end - q));
    };
    if (!inside(part1, bytes1) || !inside(part2, bytes2))
        return Refuse("Unlock", "a part that the buffer does not hold", DSERR_INVALIDPARAM);
    return DS_OK;
}

HRESULT Buffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (TakeFailure("GetCurrentPosition")) return Injected("GetCurrentPosition");
    if (!play && !write) return Refuse("GetCurrentPosition", "no cursor asked for", DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    // Without this the play cursor would be as old as the last feeding.
    if (!IsPrimary()) Reclaim();
    if (play) *play = IsPrimary() ? 0 : m_nPlay;
    // The feed cursor serves as the write cursor, since the bytes just behind it are already
    // copied into queued chunks.
    if (write) *write = IsPrimary() ? 0 : m_nFeed;
    return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(DWORD position) {
    if (TakeFailure("SetCurrentPosition")) return Injected("SetCurrentPosition");
    if (IsPrimary())
        return Refuse("SetCurrentPosition", "the primary buffer has no cursor", DSERR_INVALIDCALL);
    Guard guard(GetLock());
    if (position >= GetSize())
        return Refuse("SetCurrentPosition", "a position past the end", DSERR_INVALIDPARAM);
    // Rounds down to a whole frame: with 4-byte frames, position 10 becomes 8. It is set before
    // Flush, which copies it to the feed cursor.
    m_nPlay = position - position % GetAlign();
    // A one-shot whose last chunk was already queued has more to play again after the move.
    m_bEnded = false;
    Flush();
    return DS_OK;
}

HRESULT Buffer::SetVolume(LONG volume) {
    if (TakeFailure("SetVolume")) return Injected("SetVolume");
    if (!(m_nFlags & DSBCAPS_CTRLVOLUME))
        return Refuse("SetVolume", "no DSBCAPS_CTRLVOLUME", DSERR_CONTROLUNAVAIL);
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return Refuse("SetVolume", "a volume outside -10000..0", DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    m_nVolume = volume;
    ApplyGain();
    return DS_OK;
}

HRESULT Buffer::SetPan(LONG pan) {
    if (TakeFailure("SetPan")) return Injected("SetPan");
    if (!(m_nFlags & DSBCAPS_CTRLPAN)) return Refuse("SetPan", "no DSBCAPS_CTRLPAN", DSERR_CONTROLUNAVAIL);
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return Refuse("SetPan", "a pan outside -10000..10000", DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    // Makes no OpenAL call: the pan is mixed in as chunks are queued, so those already queued keep
    // the old one.
    m_nPan = pan;
    return DS_OK;
}

HRESULT Buffer::GetFrequency(DWORD* frequency) {
    if (TakeFailure("GetFrequency")) return Injected("GetFrequency");
    if (!(m_nFlags & DSBCAPS_CTRLFREQUENCY))
        return Refuse("GetFrequency", "no DSBCAPS_CTRLFREQUENCY", DSERR_CONTROLUNAVAIL);
    if (!frequency) return Refuse("GetFrequency", "no result", DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    *frequency = m_nFrequency ? m_nFrequency : GetRate();
    return DS_OK;
}

HRESULT Buffer::SetFrequency(DWORD frequency) {
    if (TakeFailure("SetFrequency")) return Injected("SetFrequency");
    if (!(m_nFlags & DSBCAPS_CTRLFREQUENCY))
        return Refuse("SetFrequency", "no DSBCAPS_CTRLFREQUENCY", DSERR_CONTROLUNAVAIL);
    // DSBFREQUENCY_ORIGINAL is 0, below the minimum, so it needs its own exemption; a stored 0
    // selects the format's rate.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return Refuse("SetFrequency", "a frequency outside 100..200000", DSERR_INVALIDPARAM);
    Guard guard(GetLock());
    m_nFrequency = frequency;
    ApplyPitch();
    return DS_OK;
}

void Buffer::ApplyGain() {
    m_pMixer->Use();
    // The same decibel rule as the pan: 0 gives a gain of 1 and -2000 gives 0.1.
    alSourcef(m_nSource, AL_GAIN, std::pow(10.0f, static_cast<float>(m_nVolume) / 2000.0f));
}

void Buffer::ApplyPitch() {
    m_pMixer->Use();
    const DWORD frequency = m_nFrequency ? m_nFrequency : GetRate();
    // Chunks are labelled with the format's rate, so the pitch is a ratio to it: 44100 over 22050
    // plays at 2.0. It also affects chunks already queued.
    alSourcef(m_nSource, AL_PITCH, static_cast<float>(frequency) / static_cast<float>(GetRate()));
}

// OpenAL counts the offset from the start of its queue, so it is taken from the sum over the
// chunks: two chunks of 1024 with an offset of 300 leave 1748. The minimum stops the unsigned
// subtraction from wrapping.
UINT Buffer::GetQueuedFrames() {
    UINT frames = 0;
    for (const Chunk& chunk : m_chunks) frames += chunk.m_nFrames;
    ALint offset = 0;
    if (!m_chunks.empty()) alGetSourcei(m_nSource, AL_SAMPLE_OFFSET, &offset);
    return frames - std::min<UINT>(frames, static_cast<UINT>(offset));
}

void Buffer::Flush() {
    m_pMixer->Use();
    alSourceStop(m_nSource);
    // Detaching drops the whole queue at once, which OpenAL permits once the source is stopped.
    // The buffer names go to the spare list for reuse.
    alSourcei(m_nSource, AL_BUFFER, 0);
    for (const Chunk& chunk : m_chunks) m_free.push_back(chunk.m_nBuffer);
    m_chunks.clear();
    m_nFeed = m_nPlay;
}

// Copies the next stretch into an OpenAL buffer; false means a one-shot has no whole frame left. A
// chunk does not cross the buffer's end, which lets Reclaim add an offset to its start. A loop of
// 10000 bytes with 4-byte frames is queued as 1024, 1024 and 452 frames, then wraps.
bool Buffer::QueueChunk() {
    const DWORD align = GetAlign(), size = GetSize();
    if (m_nFeed + align > size) {
        if (!m_bLooping) {
            // The queued chunks may still be sounding, so the buffer goes on playing until Reclaim
            // finds the queue empty.
            m_bEnded = true;
            return false;
        }
        m_nFeed = 0;
    }
    const UINT frames = std::min<UINT>(CHUNK_FRAMES, (size - m_nFeed) / align);
    const WAVEFORMATEX& format = m_pBytes->m_format;
    float left, right;
    PanGains(m_nPan, &left, &right);
    m_scratch.resize(frames * 2);
    const uint8_t* p = m_pBytes->m_data.data() + m_nFeed;
    const int step = format.wBitsPerSample / 8;
    for (UINT i = 0; i < frames; ++i, p += align) {
        const int l = SampleAt(p, format.wBitsPerSample);
        // Mono plays the same sample on both sides, each with its own gain.
        const int r = format.nChannels == 2 ? SampleAt(p + step, format.wBitsPerSample) : l;
        m_scratch[2 * i] = Scale(l, left);
        m_scratch[2 * i + 1] = Scale(r, right);
    }
    ALuint buffer;
    if (m_free.empty()) {
        alGenBuffers(1, &buffer);
    } else {
        buffer = m_free.back();
        m_free.pop_back();
    }
    // OpenAL copies the samples here, so the scratch space can be reused and later writes to the
    // bytes do not reach this chunk. A stereo 16-bit frame takes 4 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, m_scratch.data(), static_cast<ALsizei>(frames * 4),
                 static_cast<ALsizei>(GetRate()));
    alSourceQueueBuffers(m_nSource, 1, &buffer);
    m_chunks.push_back({buffer, m_nFeed, frames});
    m_nFeed += frames * align;
    return true;
}

void Buffer::Feed(UINT outFrames) {
    if (IsPrimary() || !m_bPlaying) return;
    Reclaim();
    // Reclaim may just have ended a one-shot, which must not be queued again.
    if (!m_bPlaying) return;
    m_pMixer->Use();
    const DWORD frequency = m_nFrequency ? m_nFrequency : GetRate();
    // Converts output frames to source frames: 441 at 22050 Hz need 220, plus a lead of 4096 makes
    // 4316, which five full chunks cover from an empty queue.
    const UINT want =
        static_cast<UINT>(static_cast<double>(outFrames) * frequency / Mixer::RATE) + m_pMixer->GetLead();
    UINT queued = GetQueuedFrames();
    while (queued < want && !m_bEnded && QueueChunk()) queued += m_chunks.back().m_nFrames;
    ALint state = 0;
    alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
    // Starts the source after Play or Flush, and again if it ran dry and stopped by itself.
    if (state != AL_PLAYING && !m_chunks.empty()) alSourcePlay(m_nSource);
}

void Buffer::Reclaim() {
    if (!m_bPlaying) return;
    m_pMixer->Use();
    ALint processed = 0;
    alGetSourcei(m_nSource, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL gives back its oldest buffer first, which matches the front of the chunk list.
    for (; processed > 0 && !m_chunks.empty(); --processed) {
        ALuint buffer;
        alSourceUnqueueBuffers(m_nSource, 1, &buffer);
        m_free.push_back(buffer);
        m_chunks.pop_front();
    }
    if (m_chunks.empty()) {
        // With nothing queued the play cursor has caught up with the feed cursor; at the buffer's
        // end it reads as 0.
        m_nPlay = m_nFeed >= GetSize() ? 0 : m_nFeed;
        if (m_bEnded) {
            // A one-shot has played its last chunk.
            m_bPlaying = false;
            m_nPlay = m_nFeed = 0;
        }
        return;
    }
    ALint offset = 0;
    alGetSourcei(m_nSource, AL_SAMPLE_OFFSET, &offset);
    // Played chunks are gone by now, so the offset counts from the front chunk: start 4096 and 100
    // frames of 4 bytes give 4496. The buffer's own frame size applies, not that of the widened
    // samples.
    m_nPlay = m_chunks.front().m_nStart + static_cast<DWORD>(offset) * GetAlign();
}

void Buffer::GetState(PLATSOUNDBUFFERSTATE* state) {
    if (IsPrimary()) {
        *state = {};
        return;
    }
    // Brings the cursor up to date and clears the playing flag of a finished one-shot before both
    // are reported.
    Reclaim();
    state->volume = m_nVolume;
    state->pan = m_nPan;
    state->frequency = m_nFrequency ? m_nFrequency : GetRate();
    state->playing = m_bPlaying;
    state->looping = m_bLooping;
    state->playCursor = m_nPlay;
    state->bytes = GetSize();
    state->flags = m_nFlags;
}

}  // namespace dsplat

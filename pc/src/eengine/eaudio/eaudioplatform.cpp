/*
 * Plays the audio channels through DirectSound. Init creates the device, the primary buffer and
 * the streamer, in that order, and the voice calls share that device until Shutdown releases it.
 * StartVoice takes one of two paths: streamed data goes to eAudioStreamer, other data plays on a
 * duplicate of its loaded buffer. It returns the buffer without storing it in the channel, and the
 * other voice calls look for it in the channel's m_pPlatformData. Update drives the streamer,
 * without which streamed voices neither start nor refill.
 */
#include "eengine/eaudio/eaudioplatform.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cobject.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiochannel.h"
#include "eengine/eaudio/eaudiostreamer.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eaudio/esoundplatformdata.h"

IDirectSound8* eAudioPlatform::s_pDirectSound = nullptr;
IDirectSoundBuffer* eAudioPlatform::s_pPrimaryBuffer = nullptr;

namespace {

// Undoes a partly finished Init. Shutdown checks both pointers for null, so it can run after
// whichever step failed.
bool Failed() {
    cREPORT("eAudio: Failed to initialize DirectSound!");
    eAudioPlatform::Shutdown();
    return false;
}

}  // namespace

bool eAudioPlatform::Init(HWND window) {
    // Without its channel table the audio system cannot run.
    if (!eAudio::Init(cTime())) return false;
    if (FAILED(DirectSoundCreate8(nullptr, &s_pDirectSound, nullptr))) return Failed();
    // The run goes on silent: said once, since the sound libraries say nothing now.
    if (PlatIsSoundSilent()) cLogInfo("No sound device: running without sound");
    // DirectSound lets an application set the primary buffer's format only at priority level or
    // above, so this must come before CreatePrimaryBuffer.
    if (FAILED(s_pDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) return Failed();
    if (!CreatePrimaryBuffer()) return Failed();
    eAudioStreamer::Get()->Init();
    return true;
}

bool eAudioPlatform::CreatePrimaryBuffer() {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (FAILED(s_pDirectSound->CreateSoundBuffer(&desc, &s_pPrimaryBuffer, nullptr))) return false;
    // A stereo 16-bit frame takes 2 * 2 = 4 bytes, and 44100 * 4 = 176400 bytes a second. The
    // format is set here because a primary buffer's description must not carry one.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    return SUCCEEDED(s_pPrimaryBuffer->SetFormat(&format)) &&
           SUCCEEDED(s_pPrimaryBuffer->Play(0, 0, DSBPLAY_LOOPING));
}

void eAudioPlatform::Shutdown() {
    // The channels' voices go before the buffers and the device they came from.
    eAudio::StopAll();
    eAudioStreamer::Get()->Shutdown();
    if (s_pPrimaryBuffer) s_pPrimaryBuffer->Release();
    s_pPrimaryBuffer = nullptr;
    if (s_pDirectSound) s_pDirectSound->Release();
    s_pDirectSound = nullptr;
    eAudio::Shutdown();
}

// Clamps before the cast, since converting an out-of-range float to an integer is undefined. The
// negated comparison also sends NaN to the minimum. A rate of 22050 scaled by 1.5 gives 33075.
DWORD eAudioPlatform::ComputeFrequency(DWORD rate, float frequencyScale) {
    const float f = static_cast<float>(rate) * frequencyScale;
    if (!(f >= static_cast<float>(DSBFREQUENCY_MIN))) return DSBFREQUENCY_MIN;
    if (f >= static_cast<float>(DSBFREQUENCY_MAX)) return DSBFREQUENCY_MAX;
    return static_cast<DWORD>(f);
}

IDirectSoundBuffer* eAudioPlatform::StartVoice(eAudioChannel& channel, float volume, float frequencyScale,
                                               int listenerCount, const mMatrix4* listeners) {
    eSoundData* data = channel.m_hSoundData.Get();
    if (!data) return nullptr;
    const eSoundPlatformData* platform = data->GetPlatformData();
    // Streamed data needs no loaded buffer. For the rest, refusing nBytes == 0 also protects the
    // modulo by nBytes below.
    if (!data->IsStreamed() && (!platform || !platform->m_pBuffer || platform->nBytes == 0)) return nullptr;
    float gains[eAudioChannel::NUM_SPEAKERS];
    channel.ComputeSpeakerGains(listenerCount, listeners, gains);
    const double seconds = channel.m_time.GetSeconds();
    if (data->IsStreamed()) {
        // The streamer rounds the byte up to its file's frames.
        const double bytes = data->GetBitsPerSample() / 8.0 * data->GetSampleRate() * seconds;
        char guid[CGUID_TEXT_SIZE];
        cFixedString path;
        path.Format("%s/Sounds/%s.mus", cFileSystem::GetDataRoot(), data->GetGUID().Format(guid));
        // The returned buffer is not playing yet; the streamer starts it once its first half is
        // filled. A start byte outside the int32_t range becomes 0, and a null result passes
        // through ApplyVolumeAndPan unharmed.
        IDirectSoundBuffer* buffer = eAudioStreamer::Get()->Open(
            path.c_str(), bytes > 0.0 && bytes < 2147483647.0 ? static_cast<int32_t>(bytes) : 0,
            data->IsLooping());
        ApplyVolumeAndPan(buffer, volume, gains);
        return buffer;
    }
    IDirectSoundBuffer* duplicate = nullptr;
    if (!s_pDirectSound || FAILED(s_pDirectSound->DuplicateSoundBuffer(platform->m_pBuffer, &duplicate)))
        return nullptr;
    // The start lands on a whole frame of the samples' own format.
    const DWORD align = platform->m_format.nBlockAlign ? platform->m_format.nBlockAlign : 1;
    // At 2.5 seconds, 22050 frames a second and 2 bytes a frame, this gives 55125 frames or byte
    // 110250; in a buffer of 44100 bytes that wraps to 22050. Rounding down after the wrap matters
    // when nBytes is not a multiple of align.
    const double frames = std::floor(seconds * platform->m_format.nSamplesPerSec);
    const uint64_t byte = frames > 0.0 && frames < 1e15 ? static_cast<uint64_t>(frames) * align : 0;
    DWORD position = static_cast<DWORD>(byte % platform->nBytes);
    position -= position % align;
    duplicate->SetCurrentPosition(position);
    ApplyVolumeAndPan(duplicate, volume, gains);
    duplicate->SetFrequency(ComputeFrequency(data->GetSampleRate(), frequencyScale));
    if (FAILED(duplicate->Play(0, 0, data->IsLooping() ? DSBPLAY_LOOPING : 0))) {
        duplicate->Release();
        return nullptr;
    }
    return duplicate;
}

void eAudioPlatform::StopVoice(eAudioChannel& channel) {
    IDirectSoundBuffer* buffer = channel.m_pPlatformData;
    if (!buffer) return;
    channel.m_pPlatformData = nullptr;
    buffer->Stop();
    eAudioStreamer* streamer = eAudioStreamer::Get();
    // Stream buffers belong to the streamer, which reuses them, so they are handed back. A
    // duplicate belongs to its channel and is released here.
    if (streamer->IsStreamed(buffer)) {
        streamer->ReleaseBuffer(buffer);
    } else {
        buffer->Release();
    }
}

void eAudioPlatform::SetVoiceVolume(eAudioChannel& channel, float volume, int listenerCount,
                                    const mMatrix4* listeners) {
    if (!channel.m_pPlatformData) return;
    float gains[eAudioChannel::NUM_SPEAKERS];
    channel.ComputeSpeakerGains(listenerCount, listeners, gains);
    ApplyVolumeAndPan(channel.m_pPlatformData, volume, gains);
}

void eAudioPlatform::SetVoiceFrequency(eAudioChannel& channel, float frequencyScale) {
    IDirectSoundBuffer* buffer = channel.m_pPlatformData;
    const eSoundData* data = channel.m_hSoundData.Get();
    // Stream buffers have no frequency control: music keeps its natural pitch.
    if (!buffer || !data || eAudioStreamer::Get()->IsStreamed(buffer)) return;
    const DWORD frequency = ComputeFrequency(data->GetSampleRate(), frequencyScale);
    DWORD current = 0;
    if (SUCCEEDED(buffer->GetFrequency(&current)) && current != frequency) buffer->SetFrequency(frequency);
}

// Gains 1 and 3 pull to the right, 0 and 2 to the left. A balance of -0.5 maps to -10000, 0 to the
// centre and 0.5 to 10000; gains of 0.1, 0.2, 0.1, 0.2 give a balance of 0.2 and a pan of 4000.
LONG eAudioPlatform::ComputePan(const float gains[4]) {
    const float balance = (gains[1] + gains[3]) - (gains[0] + gains[2]);
    const float pan = -10000.0f + 20000.0f * (balance + 0.5f);
    // A listener inside a large minimum distance can push the balance past the device's range.
    if (!(pan > static_cast<float>(DSBPAN_LEFT))) return DSBPAN_LEFT;
    if (pan >= static_cast<float>(DSBPAN_RIGHT)) return DSBPAN_RIGHT;
    return static_cast<LONG>(pan);
}

// The result is in hundredths of a decibel. A level of 0.5 gives 0.5^0.1 = 0.933 and so about
// -670, or -6.7 dB; zero, negative and NaN levels give the minimum.
LONG eAudioPlatform::ComputeAttenuation(float volume, const float gains[4]) {
    const float level = (gains[0] + gains[1] + gains[2] + gains[3]) * volume;
    if (!(level > 0.0f)) return DSBVOLUME_MIN;
    if (level >= 1.0f) return DSBVOLUME_MAX;
    return static_cast<LONG>(-10000.0f + 10000.0f * std::pow(level, 0.1f));
}

void eAudioPlatform::ApplyVolumeAndPan(IDirectSoundBuffer* buffer, float volume, const float gains[4]) {
    if (!buffer) return;
    buffer->SetPan(ComputePan(gains));
    buffer->SetVolume(ComputeAttenuation(volume, gains));
}

void eAudioPlatform::Update() { eAudioStreamer::Get()->Update(); }

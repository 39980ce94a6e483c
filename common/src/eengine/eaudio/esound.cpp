/*
 * Holds a sound placed in the world and its link to the channel that plays it. Setting SF_ACTIVE
 * puts it in the world's ring, StartIfNeeded asks eAudio for a channel, and Update keeps the play
 * time and passes volume and offset on. The link can end from either side: through Stop here, or
 * through eAudioChannel::Stop, which sets the channel to -1 and clears SF_ACTIVE for a one-shot.
 */
#include "eengine/eaudio/esound.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eaudio/eworldsounds.h"
#include "eengine/eworld/eworld.h"

cCLASS_NOCOPY(eSound, "Sound", 93, cRecord<eSound, cBase, eSound::VERSION, eSound::VERSION>);

eSound* eSound::Create(cMemPool* pool, cBase* owner) {
    void* memory = pool->GetAllocator()->Alloc(sizeof(eSound), 16, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) eSound(owner) : nullptr;
}

eSound::eSound(cBase* owner) : cBase(owner) {}

eSound::~eSound() {
    // Remove stops the sound too, but returns early for one outside the ring; the Stop below
    // covers that case.
    if (m_pWorld) eWorldSounds::Remove(*m_pWorld, this);
    Stop();
}

bool eSound::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                     uint32_t options) {
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    if (eSoundData* data = m_hSoundData.Get()) data->ForEach(mark, this, visitor, userValue, options);
    return result;
}

void eSound::CopyFrom(const cBase* source) {
    const eSound* from = DynamicCast<eSound>(source);
    if (!from || from == this) return;
    // The target keeps its own active state, and its world, ring links and channel are left alone.
    m_nFlags = static_cast<uint16_t>((m_nFlags & (SF_ACTIVE | SF_RESTARTED)) |
                                     (from->m_nFlags & (SF_SMOOTHVOLUME | SF_SMOOTHFREQUENCY)));
    m_position = from->m_position;
    m_time = from->m_time;
    m_hSoundData = from->m_hSoundData;
    m_nTag = from->m_nTag;
    m_fFrequencyOffset = from->m_fFrequencyOffset;
    m_fVolume = from->m_fVolume;
    m_fGain = from->m_fGain;
    m_fFrequencyScale = from->m_fFrequencyScale;
}

eSoundData* eSound::GetSoundData() const { return m_hSoundData.Get(); }

void eSound::SetSoundData(const eSoundData* data) { m_hSoundData = data; }

bool eSound::SetSoundFlags(uint16_t nFlagsOn, uint16_t nFlagsOff) {
    cASSERTEXPR(!(nFlagsOn & nFlagsOff), "!( nFlagsOn & nFlagsOff )", nullptr);
    const uint16_t old = m_nFlags;
    const uint16_t flags = static_cast<uint16_t>((old | nFlagsOn) & ~nFlagsOff);
    if (flags == old) return true;
    // Without sound data the whole change is refused, smoothing bits included.
    if ((flags & SF_ACTIVE) && !m_hSoundData.Get()) return false;
    // Stored before the ring changes: Remove stops the channel, and a nested call to clear
    // SF_ACTIVE then finds nothing to do.
    m_nFlags = flags;
    if ((flags & SF_ACTIVE) && !(old & SF_ACTIVE)) {
        if (m_pWorld) eWorldSounds::Add(*m_pWorld, this);
        // Makes the next Update skip its time step once, so play begins at m_time itself.
        m_nFlags |= SF_RESTARTED;
    } else if (!(flags & SF_ACTIVE) && (old & SF_ACTIVE)) {
        if (m_pWorld) eWorldSounds::Remove(*m_pWorld, this);
        m_fFrequencyOffset = 0.0f;
    }
    return true;
}

bool eSound::IsPlaying() const { return m_nChannel >= 0 && eAudio::IsChannelInUse(m_nChannel); }

void eSound::ApplyToChannel() {
    eAudio::SetChannelFrequencyOffset(m_nChannel, m_fFrequencyOffset, (m_nFlags & SF_SMOOTHFREQUENCY) != 0);
    eAudio::SetChannelVolume(m_nChannel, m_fVolume, (m_nFlags & SF_SMOOTHVOLUME) != 0);
}

void eSound::StartIfNeeded() {
    if (m_nChannel >= 0) return;
    eAudioPlayRequest request;
    request.m_hSoundData = m_hSoundData;
    request.m_pOwner = this;
    request.m_start = m_time;
    request.m_b3D = true;
    request.m_fFrequencyScale = m_fFrequencyScale;
    request.m_nTag = m_nTag;
    // A negative result leaves the sound without a channel, and a later call tries again.
    SetChannel(eAudio::Play(request));
    if (m_nChannel >= 0) ApplyToChannel();
}

void eSound::Update(cTime dt) {
    if (dt.GetTicks() == 0 || !(m_nFlags & SF_ACTIVE)) return;
    if (m_nFlags & SF_RESTARTED) {
        m_nFlags &= static_cast<uint16_t>(~SF_RESTARTED);
    } else {
        // Runs without a channel too, so a late start asks for the place the sound would have
        // reached.
        m_time += dt.GetTicks();
    }
    if (m_nChannel >= 0) ApplyToChannel();
}

void eSound::Stop() {
    if (m_nChannel < 0) return;
    eAudio::StopChannel(m_nChannel, cTime());
    cASSERT(m_nChannel < 0);
    m_nChannel = -1;
}

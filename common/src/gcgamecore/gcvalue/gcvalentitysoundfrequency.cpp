/*
 * Reads and writes the volume or frequency offset of one sound channel on an entity. The volume
 * flag takes precedence over the pitch flag, which converts between a frequency factor and
 * semitones.
 */
#include "gcgamecore/gcvalue/gcvalentitysoundfrequency.h"

#include <cmath>

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntitySoundFrequency);

float gcValEntitySoundFrequency::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity) return 0.0f;
    const int channel = ToIndex(m_Channel.GetFloat());
    if (m_bVolume) return entity->GetSoundVolume(channel);
    const float frequency = entity->GetSoundFrequency(channel);
    if (!m_bPitch) return frequency;
    // A factor an assignment without the pitch flag left at 0 or below has no semitone count.
    if (!(frequency > 0.0f)) return 0.0f;
    static const float s_fPerSemitone = 1.0f / std::log(SEMITONE);
    // Inverse of the power in SetValue: a pitch written as 12 is stored as SEMITONE to the 12th
    // and reads back as about 12. A factor of 1 is 0 semitones.
    return std::log(frequency) * s_fPerSemitone;
}

void gcValEntitySoundFrequency::SetValue(float value) {
    // Writing goes through ResolveLocal, unlike reading; an unresolved entity makes the assignment
    // do nothing.
    gcEntity* entity = gcValEntityHelper::ResolveLocal(m_Entity);
    if (!entity) return;
    const int channel = ToIndex(m_Channel.GetFloat());
    if (m_bVolume) {
        entity->SetSoundVolume(channel, value, m_bUpdate);
        return;
    }
    entity->SetSoundFrequency(channel, m_bPitch ? std::pow(SEMITONE, value) : value, m_bUpdate);
}

#if !defined(KG_FINAL)
void gcValEntitySoundFrequency::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Sound");
    text.Append(m_bVolume ? "Volume" : m_bPitch ? "Pitch" : "Frequency");
    text.Append("Offset[");
    if (m_Channel.Get())
        m_Channel.Describe(text);
    else
        text.Append("0");
    text.Append("]");
}
#endif

#pragma once
// The volume or frequency offset of one of the entity's sound channels, the frequency optionally in
// semitones: read and assigned.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValEntitySoundFrequency : public gcExpressionT<gcValEntitySoundFrequency, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntitySoundFrequency";
    static constexpr const char* DISPLAY_NAME = "Entity SoundFrequencyOffset";
    static constexpr int TYPE_ID = 482;
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t OLDEST_VERSION = 1;

    explicit gcValEntitySoundFrequency(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The channel's volume offset with m_bVolume, else its frequency offset f, with m_bPitch in
    // semitones (ln f / ln SEMITONE; 0.0 for f <= 0); 0.0 without an entity or for a bad channel
    // (reported by the entity).
    float Execute() override;
    // On an entity this machine controls: the volume offset, or the frequency offset (SEMITONE to the
    // power of the value with m_bPitch), passed with m_bUpdate to the channel's setter.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // ".Sound<Volume|Pitch|Frequency>Offset[<channel>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    // The frequency factor of one semitone.
    static constexpr float SEMITONE = 1.0594631f;

    gcDesiredEntity m_Entity{this};
    gcValueRef m_Channel{this};
    bool m_bVolume = false;
    bool m_bPitch = true;
    bool m_bUpdate = true;

    struct Record;
};

struct gcValEntitySoundFrequency::Record
    : cRecord<gcValEntitySoundFrequency, gcLValue, gcValEntitySoundFrequency::VERSION,
              gcValEntitySoundFrequency::OLDEST_VERSION, cField<&gcValEntitySoundFrequency::m_Entity>,
              cField<&gcValEntitySoundFrequency::m_Channel>, cField<&gcValEntitySoundFrequency::m_bVolume, 2>,
              cField<&gcValEntitySoundFrequency::m_bPitch, 3>,
              cField<&gcValEntitySoundFrequency::m_bUpdate, 3>> {};

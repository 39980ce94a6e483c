#pragma once
// Plays a non-positional sound, stops a sound, or stops a sound group. Every machine that runs the
// script does so for itself: the sound is not shared game state.

#include <cstdint>

#include "gcgamecore/gcgame/gcdesiredsounddata.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPlay2dSound : public gcExpressionT<gcDoPlay2dSound, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlay2dSound";
    static constexpr const char* DISPLAY_NAME = "Play 2D Sound";
    static constexpr int TYPE_ID = 249;
    static constexpr uint32_t VERSION = 9;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    enum eOperation : int32_t { OP_PLAY = 0, OP_STOP_SOUND = 1, OP_STOP_GROUP = 2 };

    explicit gcDoPlay2dSound(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Play: the sound's length in seconds at the pitch's speed (0.0 when the selection finds
    // nothing, reported). The stops, and an unknown operation: 0.0. A group outside the sound
    // groups stops nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "PlaySound( " or "StopSound( " and the sound's text, or "StopGroup( ???"; then ", over ",
    // the fade's text and " seconds" when there is a fade; then " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_PLAY;
    int32_t m_nGroup = 2;
    gcDesiredSoundData m_sound{this};
    // Seconds: the fade-in of a play, the fade-out of a stop.
    gcValueRef m_fadeTime{this};
    // Semitones of a play; absent: the sound's own pitch.
    gcValueRef m_pitch{this};

    struct Record;

    // The speed of a pitch in semitones: 2^(pitch/12). One that is not a finite ratio above 0
    // plays at the sound's own speed.
    static float PitchRatio(float semitones);
};

struct gcDoPlay2dSound::Record
    : cRecord<gcDoPlay2dSound, gcAction, gcDoPlay2dSound::VERSION, 8, cField<&gcDoPlay2dSound::m_nOperation>,
              cField<&gcDoPlay2dSound::m_sound>, cField<&gcDoPlay2dSound::m_fadeTime>,
              cField<&gcDoPlay2dSound::m_nGroup>, cField<&gcDoPlay2dSound::m_pitch, 9>> {};

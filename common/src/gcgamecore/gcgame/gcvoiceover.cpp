/*
 * Registers a sound-data class with two text fields, gives it default distances, and warns after
 * reading if the first text is missing.
 */
#include "gcgamecore/gcgame/gcvoiceover.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"

cCLASS(
    gcVoiceOver, "Voice Over", 354,
    cRecord<gcVoiceOver, eSoundData, gcVoiceOver::VERSION, gcVoiceOver::VERSION, cField<&gcVoiceOver::m_Text>,
            cField<&gcVoiceOver::m_SecondText>, cOnRead<&gcVoiceOver::CheckText>>);
cCLASS_FOREACH(gcVoiceOver);

gcVoiceOver::gcVoiceOver(cBase* owner) : eSoundData(owner) {
    m_fMaxDistance = 40.0f;
    m_fMinDistance = 10.0f;
}

void gcVoiceOver::CheckText() {
    // A missing m_SecondText passes without a warning.
    if (!m_Text.GetOwner()) cLogWarning("VoiceOver [%s] has no text assigned", GetName());
}

#pragma once
// One point on a cinematic's time line: at its time it may speak a voice-over (through a speaker
// entity, or as a plain sound), shows its line in the cinematic's subtitle widget and runs its
// own script "OnCinematicEvent".
//
// Type "gcCinematicEvent", "Cinematic Event", id 356, parent cBase, made by id. Its record is a
// version-5 block (5 only): the cBase part, the label (a u32 length, then that many bytes with the
// terminator; 0 when empty), the time (i32 ticks), the event, the voice-over, the text, the speaker
// and its node, the channel expression, the plain-sound flag and the participants.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcEntity;

class gcCinematicEvent : public cBase {
public:
    static constexpr uint32_t VERSION = 5;

    static cType* Type();

    explicit gcCinematicEvent(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 5 only; a stored label always ends in a terminator once read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The event, the references and the channel expression.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    cTime GetTime() const { return cTime(m_nTime); }
    void SetTime(cTime time) { m_nTime = time.GetTicks(); }
    // The label's text; empty when it has none.
    const char* GetLabel() const { return m_Label.GetSize() > 0 ? m_Label.GetData() : ""; }
    // Empty text clears the label.
    void SetLabel(const char* text);

    // The stored label bytes (the text and its terminator; none when empty).
    cArray<char> m_Label;
    int32_t m_nTime = 0;
    gcEvent OnCinematicEvent{this, "OnCinematicEvent"};
    cHandleT<gcVoiceOver> m_hVoiceOver;
    gcStringRef m_Text;
    cHandleT<gcEntity> m_hSpeaker;
    gcEnumerationEntryRef m_SpeakerNode;
    gcValueRef m_Channel{this};
    bool m_bPlainSound = false;
    cArray<cHandle> m_Participants;

private:
    struct Record;
    void TerminateLabel();
};

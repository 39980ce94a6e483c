#pragma once
// A voice-over: sound data that carries its subtitle text as a string reference, loaded from its
// own file under "VoiceOvers".

#include "eengine/eaudio/esounddata.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class gcVoiceOver : public eSoundData {
public:
    static constexpr const char* TYPE_DIRECTORY = "VoiceOvers";
    static constexpr const char* TYPE_EXTENSION = "vo";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 3;

    // "gcVoiceOver", "Voice Over", id 354, parent eSoundData, in "VoiceOvers" with extension "vo",
    // flags 1.
    static cType* Type();

    // Heard farther than other sounds: distances 10 to 40.
    explicit gcVoiceOver(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 3 only. A subtitle whose table does not resolve is reported; the read still succeeds.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, then the table of each reference when it resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    bool IsVoiceOver() const override { return true; }

    // The subtitle text.
    gcStringRef m_Text;
    // Stored and copied; the game does not read it.
    gcStringRef m_SecondText;

private:
    struct Record;
    void CheckText();
};

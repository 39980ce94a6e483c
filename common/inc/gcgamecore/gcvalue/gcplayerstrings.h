#pragma once
// The name of a player, by its 1-based number.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcPlayerStrings : public gcStringValueT<gcPlayerStrings, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcPlayerStrings";
    static constexpr const char* DISPLAY_NAME = "Players";
    static constexpr int TYPE_ID = 481;
    static constexpr uint32_t VERSION = 2;

    explicit gcPlayerStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the player's name. No such player: "Invalid Player Index [%i] for PlayerString."
    // and the buffer is left, as for another option.
    void GetText(char16_t* out, int size) const override;
    // Option 0: the name, cut to 19 characters.
    void SetText(const char16_t* text) override;
#if !defined(KG_FINAL)
    // "Player[number].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pNumber{this};
    uint32_t m_nOption = 0;

    struct Record;

private:
    class gcPlayer* Find() const;
};

struct gcPlayerStrings::Record
    : cRecord<gcPlayerStrings, gcStringLValue, VERSION, VERSION, cField<&gcPlayerStrings::m_pNumber>,
              cField<&gcPlayerStrings::m_nOption>> {};

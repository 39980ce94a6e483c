#pragma once
// A setting of a player's profile (volumes, vibration, the profile's own values) or of the game
// (time scale, movie volume), readable and assignable.

#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcProfile;

class gcValGameSetting : public gcExpressionT<gcValGameSetting, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValGameSetting";
    static constexpr const char* DISPLAY_NAME = "Game Setting";
    static constexpr int TYPE_ID = 436;
    static constexpr uint32_t VERSION = 4;
    enum eSetting : uint32_t {
        SETTING_VALUE = 0,
        SETTING_VOLUME_GROUP0 = 1,
        SETTING_VOLUME_GROUP3 = 2,
        SETTING_VOLUME_GROUP1 = 3,
        SETTING_RUMBLE = 4,
        SETTING_VOLUME_GROUP2 = 5,
        SETTING_MODIFIED = 6,
        SETTING_NEW = 7,
        SETTING_TIME_SCALE = 8,
        SETTING_MOVIE_VOLUME = 9,
        SETTING_OPERATION_LENGTH = 10,
    };

    explicit gcValGameSetting(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The setting of the selected profile; without one "Action/Evaluation: Selects invalid
    // profile" and 0.0.
    float Execute() override;
    // Stores x into the setting of the selected profile; read-only settings report.
    void SetValue(float x) override;
#if !defined(KG_FINAL)
    // "GameSetting( player, ???", "[???]" for a volume, ", entry" for setting 0, " )".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nSetting = SETTING_VALUE;
    gcValueRef m_pPlayer{this};
    gcDesiredEnumerationEntry m_Entry{this};
    uint32_t m_nFader = 0;

    struct Record;

private:
    // The current profile with no player value or in a network game, else the one at the
    // player's position; reported when there is none.
    gcProfile* FindProfile() const;
};

struct gcValGameSetting::Record
    : cRecord<gcValGameSetting, gcLValue, VERSION, 3, cField<&gcValGameSetting::m_pPlayer>,
              cField<&gcValGameSetting::m_nSetting>, cField<&gcValGameSetting::m_Entry>,
              cField<&gcValGameSetting::m_nFader>> {};

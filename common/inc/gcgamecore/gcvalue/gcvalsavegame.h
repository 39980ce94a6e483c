/*
 * Answers one numeric question about save slots, profiles or storage each time a script evaluates
 * it. The stored query code picks the question, and the two index values and the name are operands
 * of which a query uses only those it needs. The record carries the code and all three operands.
 */
#pragma once
// Facts of the save games and the stored profiles.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValSaveGame : public gcExpressionT<gcValSaveGame, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValSaveGame";
    static constexpr const char* DISPLAY_NAME = "Save Game Info";
    static constexpr int TYPE_ID = 438;
    static constexpr uint32_t VERSION = 3;
    // The code is stored in the record, so renumbering an entry would change what existing data
    // asks. Every answer leaves as a float, which cannot hold each whole number above 16,777,216:
    // 16,777,217 becomes 16,777,216.
    enum eQuery : uint32_t {
        QUERY_SLOT_USED = 0,
        QUERY_USED_SLOTS = 1,
        QUERY_SLOT_MAP = 2,
        QUERY_SLOT_TIME = 3,
        QUERY_STORAGE_SIZE = 4,
        QUERY_PROFILE_EXISTS = 5,
        QUERY_NEWEST_PROFILE = 6,
        QUERY_PROFILE_IN_USE = 7,
        QUERY_SPACE_NEEDED = 8,
        QUERY_SLOT_DAMAGED = 9,
        QUERY_PROFILES = 10,
        QUERY_PROFILE_CAPACITY = 11,
        QUERY_NEWEST_SLOT = 12,
        QUERY_NAMED_IN_USE = 13,
        QUERY_PROFILE_VALUE = 14,
        QUERY_NAMED_VALUE = 15,
        QUERY_NAMED_POSITION = 16,
        QUERY_SAVE_FLAG = 17,
        QUERY_PROFILE_TIME = 18,
        QUERY_NAMED_TIME = 19,
    };

    explicit gcValSaveGame(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The query's answer over the game's settings; 0.0 without them or for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "SaveGame( ", the indices and the name the query uses, each with ", ", then "??? )".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = QUERY_SLOT_USED;
    gcValueRef m_pIndex{this};
    gcValueRef m_pSecondIndex{this};
    cBasePtr<gcStringValue> m_pName{this};

    struct Record;
};

// Both version arguments are 3 and no field has a starting version of its own.
struct gcValSaveGame::Record
    : cRecord<gcValSaveGame, gcValue, VERSION, VERSION, cField<&gcValSaveGame::m_nQuery>,
              cField<&gcValSaveGame::m_pIndex>, cField<&gcValSaveGame::m_pSecondIndex>,
              cField<&gcValSaveGame::m_pName>> {};

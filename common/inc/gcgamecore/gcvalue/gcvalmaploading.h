#pragma once
// Facts of map loading.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValMapLoading : public gcExpressionT<gcValMapLoading, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValMapLoading";
    static constexpr const char* DISPLAY_NAME = "Loading";
    static constexpr int TYPE_ID = 400;
    static constexpr uint32_t VERSION = 2;
    enum eQuery : uint32_t {
        QUERY_LOADING_MAP = 0,
        QUERY_MAP_LOADED = 1,
        QUERY_MAP_POSITION = 2,
        QUERY_LOADING_REGIONS = 3,
        QUERY_LOADING_OBJECTS = 4,
        QUERY_LOADER_BUSY = 5,
        QUERY_NETWORKED = 6,
    };

    explicit gcValMapLoading(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The query's answer; 0.0 for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???", then "Initial" when initial is set.
    void Describe(cTextWriter& text) const override { text.Append(m_bInitial ? "???Initial" : "???"); }
#endif

    uint32_t m_nQuery = QUERY_LOADING_MAP;
    // Asks about the map the game is to run (the game's first map).
    bool m_bInitial = false;

    struct Record;
};

struct gcValMapLoading::Record
    : cRecord<gcValMapLoading, gcValue, VERSION, VERSION, cField<&gcValMapLoading::m_nQuery>,
              cField<&gcValMapLoading::m_bInitial>> {};

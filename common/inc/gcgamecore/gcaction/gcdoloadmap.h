#pragma once
// Chooses the map the game runs next and, for most operations, ends the running map so that the
// game's run loop loads it. Changes shared game state: only the server (or a machine outside a
// network game) acts, and any machine while a streamed cinematic plays full screen.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/ctypedguid.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcGame;
class gcLoadingScreen;
class gcMap;

class gcDoLoadMap : public gcExpressionT<gcDoLoadMap, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLoadMap";
    static constexpr const char* DISPLAY_NAME = "Load Map";
    static constexpr int TYPE_ID = 178;
    static constexpr uint32_t VERSION = 8;

    enum eOperation : int32_t {
        OP_CHANGE_MAP = 0,    // record the map when it is not the next one, and end the running map
        OP_SET_NEXT_MAP = 1,  // record the map when it is not the next one
        OP_RELOAD_MAP = 2,    // the running map again under a new instance id, and end it
        OP_END_MAP = 3,       // end the running map: the recorded next map follows
        OP_START_MAP = 4,     // the game's start map, and end the running map
    };

    explicit gcDoLoadMap(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Without authority, without a game, for a bad map or loading-screen index (reported) or a
    // reload without a running map (reported): 0.0 and nothing changed. Otherwise the operation,
    // 1.0; an unknown operation does nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???( " and the parts the operation uses joined by ", ": the map and the loading screen (an
    // index value's text, or the GUID as "%08X%08X"), the group's and the set's texts; then " )",
    // or ")" when there is none.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_CHANGE_MAP;
    bool m_bMapByIndex = false;
    gcValueRef m_mapIndex{this};
    cTypedGUID<gcMap> m_map;
    bool m_bLoadingScreenByIndex = false;
    gcValueRef m_loadingScreenIndex{this};
    cTypedGUID<gcLoadingScreen> m_loadingScreen;
    // Absent: -1, the map's own initial region sets.
    gcValueRef m_regionSetGroup{this};
    gcValueRef m_regionSet{this};

    struct Record;

private:
    // Versions 6 and 7 store no group: a constant 0 of the action's own.
    void DefaultGroup();
    // The map of operations 0 and 1; false after reporting a bad index.
    bool ResolveMap(const gcGame& game, cGUID& out) const;
    // The loading screen of every operation but 3; false after reporting a bad index.
    bool ResolveLoadingScreen(const gcGame& game, const gcMap* running, cGUID& out) const;
    // A region index from a value: -1 when absent, and no index below -1.
    static int32_t RegionIndex(const gcValueRef& value);
};

struct gcDoLoadMap::Record
    : cRecord<gcDoLoadMap, gcAction, gcDoLoadMap::VERSION, 6, cField<&gcDoLoadMap::m_bMapByIndex>,
              cField<&gcDoLoadMap::m_mapIndex>, cField<&gcDoLoadMap::m_map>,
              cField<&gcDoLoadMap::m_bLoadingScreenByIndex>, cField<&gcDoLoadMap::m_loadingScreenIndex>,
              cField<&gcDoLoadMap::m_loadingScreen>, cField<&gcDoLoadMap::m_nOperation>,
              cField<&gcDoLoadMap::m_regionSetGroup, 8>, cOnRead<&gcDoLoadMap::DefaultGroup, 6, 7>,
              cField<&gcDoLoadMap::m_regionSet, 7>> {};

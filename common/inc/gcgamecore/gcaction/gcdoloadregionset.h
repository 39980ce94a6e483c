#pragma once
// Streams one region set of the running map in through the map's region loader, with two script
// events of its own that the loader raises before and after the load; on the server the clients
// are told. Changes shared game state: only the server (or a machine outside a network game)
// acts, and any machine while a streamed cinematic plays full screen.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcMap;

class gcDoLoadRegionSet : public gcExpressionT<gcDoLoadRegionSet, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLoadRegionSet";
    static constexpr const char* DISPLAY_NAME = "Load Region Set";
    static constexpr int TYPE_ID = 180;
    static constexpr uint32_t VERSION = 5;

    explicit gcDoLoadRegionSet(cBase* owner = nullptr) : gcExpressionT(owner) {}
    // The map's loader forgets the two events.
    ~gcDoLoadRegionSet() override;

    // Without authority or without a map: 0.0, nothing sent or loaded. Otherwise the set by index
    // or by id; the server tells its clients (also of a pair that names no set); then the map's
    // LoadRegion, whose answer it is (0.0 for an unknown set or one loaded already).
    float Execute() override;
#if !defined(KG_FINAL)
    // "LoadRegionSet( [group: set] )" by id, "LoadRegionSet( group, set )" by index, and
    // "LoadRegionSet( [???] ) // no loaded map".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nRegionSetId = 0;
    gcValueRef m_group{this};
    gcValueRef m_set{this};
    gcEvent m_preLoad{this, "OnPreRegionLoad"};
    gcEvent m_postLoad{this, "OnPostRegionLoad"};
    bool m_bForeground = false;
    bool m_bByIndex = false;

    struct Record;

private:
    // Before the events are read or copied over, and as the action goes: the map's loader may
    // hold them.
    void ForgetEvents();
    void ForgetEventsOnCopy(const gcDoLoadRegionSet& source);
    // The pair the action names: by index, or the id's (-1, -1 when no group holds it).
    void Select(const gcMap& map, int& group, int& set) const;
};

struct gcDoLoadRegionSet::Record
    : cRecord<gcDoLoadRegionSet, gcAction, gcDoLoadRegionSet::VERSION, 3,
              cOnRead<&gcDoLoadRegionSet::ForgetEvents>, cOnCopy<&gcDoLoadRegionSet::ForgetEventsOnCopy>,
              cField<&gcDoLoadRegionSet::m_nRegionSetId>, cField<&gcDoLoadRegionSet::m_group, 4>,
              cField<&gcDoLoadRegionSet::m_set, 4>, cField<&gcDoLoadRegionSet::m_preLoad>,
              cField<&gcDoLoadRegionSet::m_postLoad>, cField<&gcDoLoadRegionSet::m_bForeground>,
              cField<&gcDoLoadRegionSet::m_bByIndex, 5>> {};

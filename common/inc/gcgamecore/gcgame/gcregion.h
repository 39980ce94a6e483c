#pragma once
// A streamed part of a map: its own points, paths, navigation meshes, lights, triggers, timers,
// static and room instances and entities, living in the memory pool of the map's load slot it was
// made for. Lookups that its groups cannot answer go on into the map.
//
// Type "gcRegion", "Region", id 102, parent gcRegionBase, folder "Regions", extension "rgn". Its
// record is a version-4 block (3 to 4): the gcRegionBase record, "OnRegionLoaded" and, from
// version 4, "OnRegionUnloading".

#include <cstdint>

#include "gcgamecore/gcgame/gcregionbase.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcRegion : public gcRegionBase {
public:
    static constexpr const char* TYPE_DIRECTORY = "Regions";
    static constexpr const char* TYPE_EXTENSION = "rgn";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 3;
    static constexpr int MAX_LOADEDREGIONS = 2;
    static constexpr int NUM_GROUPS = 12;
    // Slots of the group table.
    enum eGroupSlot : int {
        GROUP_POINTS = 0,
        GROUP_PATHS,
        GROUP_NAVMESHES,
        GROUP_STATICLIGHTS,
        GROUP_TRIGGERS,
        GROUP_TIMERS,
        GROUP_STATICINSTANCES,
        GROUP_ENTITIES,
        GROUP_CINEMATICS,
        GROUP_SKIES,
        GROUP_ROOMINSTANCES,
        GROUP_ROOMENVIRONMENTS,
    };

    static cType* Type();

    // The groups in the pool that holds the region; the game's map video and audio pools become
    // children of that pool.
    explicit gcRegion(cBase* owner = nullptr);
    // Leaves its slot (gcMap::ForgetRegion), then deletes its groups.
    ~gcRegion() override;
    gcRegion(const gcRegion&) = delete;
    gcRegion& operator=(const gcRegion&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The region base's visit, then both events.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base's (not implemented), then the group pointers and both events.
    void CopyFrom(const cBase* source) override;
    // True: what the region lacks is looked up in the map.
    bool UsesParentFactory() const override;
    cGroup** GetGroups(int& count) const override;
    // Raises "OnRegionUnloading" first when the content is in the world.
    bool RemoveFromWorld() override;

    // Raises "OnRegionLoaded" with no parameters.
    void RaiseLoaded();

    gcEvent m_onRegionLoaded{this, "OnRegionLoaded"};
    gcEvent m_onRegionUnloading{this, "OnRegionUnloading"};

private:
    cGroup* m_apGroups[NUM_GROUPS] = {};
};

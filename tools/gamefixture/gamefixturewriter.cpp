/*
 * Writes a small set of game content into a folder, or into one pack file, as a cGameFixture asks.
 * WritePack runs WriteFolder on a scratch folder and packs the result; WriteFolder points the
 * global data root there, makes the configuration, then the game, and everything else is written
 * while that game is alive. Maps, regions and cinematic packages are made, filled, saved and
 * deleted one after another, so files refer to each other by GUIDs computed from a map index and a
 * serial. A failed step stops the steps after it, and the data root is put back either way.
 */
#include "gamefixturewriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "cpackwriter.h"
#include "dsound/dsoundplat.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/esave/ememcardplatform.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eroomtree.h"
#include "emeshbuilder.h"
#include "emeshchunkbuilder.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "roombuilder.h"
#include "win32/winwindow.h"

namespace {

#if !defined(KG_FINAL)
// Marks the object dirty first, so the save does not depend on what was changed since it was made.
// The error pointer may be null: the map helpers pass null and leave the wording to WriteMaps.
bool SaveObject(cObject& object, const char* what, std::string* error) {
    object.SetDirty();
    if (object.Save()) return true;
    if (error) *error = std::string("cannot write the ") + what;
    return false;
}

// Serials count from 1 while the lists count from 0, so two maps give serials 1 and 2 under
// MAP_GUID_FIRST. Only the GUIDs are entered here; WriteMaps makes the maps from them later.
void FillLists(gcGame& game, const cGameFixture& fixture) {
    for (int i = 0; i < fixture.nMaps; ++i)
        game.m_maps.Add(cGUID(kgGameFixture::MAP_GUID_FIRST, static_cast<uint32_t>(i + 1)));
    for (int i = 0; i < fixture.nLoadingScreens; ++i)
        game.m_loadingScreens.Add(
            cGUID(kgGameFixture::LOADING_SCREEN_GUID_FIRST, static_cast<uint32_t>(i + 1)));
    // Element 0 is read only when the list has at least one map.
    if (fixture.nMaps > 0 && !fixture.bNoFirstMap) game.m_firstMapGUID = game.m_maps[0];
    // The game's own loading screen serves every map without one of its own.
    if (fixture.bLoadingScreen) game.m_defaultLoadingScreenGUID = game.GetGUID();
}

// A new object of the class in the map's own group for it.
template <class T>
T* AddToMap(gcMap& map, int index, uint32_t serial, const char* name) {
    // The map must have a group of its own for the class; AddShared is the variant for classes
    // that may lack one.
    cGroup* group = map.FindOwnGroup(T::Type());
    // The first GUID word moves with the map index, so equal serials in two maps still give
    // different GUIDs: map 2 uses MAP_CONTENT_GUID_FIRST + 2.
    const cGUID guid(kgGameFixture::MAP_CONTENT_GUID_FIRST + static_cast<uint32_t>(index), serial);
    auto* object =
        static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false));
    if (object) object->SetName(name);
    return object;
}

// The map's own timer, trigger and variables live in the map's file: their groups write them
// inline.
bool FillTimerAndTrigger(gcMap& map, int index) {
    auto* timer = AddToMap<gcTimer>(map, index, 2, kgGameFixture::MAP_TIMER_NAME);
    auto* trigger = AddToMap<gcTrigger>(map, index, 3, kgGameFixture::MAP_TRIGGER_NAME);
    // Both are checked before the settings below use them.
    if (!timer || !trigger) return false;
    // The variables share one name and differ by serial, counted up from
    // MAP_VARIABLE_SERIAL_FIRST.
    for (int i = 0; i < kgGameFixture::MAP_VARIABLES; ++i)
        if (!AddToMap<gcVariable>(map, index, kgGameFixture::MAP_VARIABLE_SERIAL_FIRST + i, "Variable"))
            return false;
    timer->SetFlags(gcTimer::TMF_AUTOSTART | gcTimer::TMF_REPEAT);
    timer->SetDuration(cTime(kgGameFixture::MAP_TIMER_TICKS));
    trigger->m_nType = gcTrigger::TRIGGERTYPE_PLAYER;
    trigger->GetVolume().SetShape(eVolume::VOLUME_BOX, 2.0f, mVector3(1, 1, 1));
    trigger->GetVolume().SetTransform(mMatrix4::Identity());
    // Must be done before WriteMaps saves the map, because the groups are written as part of that
    // save.
    for (const cType* type : {gcTimer::Type(), gcTrigger::Type(), gcVariable::Type()})
        map.FindOwnGroup(type)->SetWritesContents(true);
    return true;
}

// A new object of the class in the map's group for it (its own or a shared one), under the map's
// content GUID of the serial.
template <class T>
T* AddShared(gcMap& map, int index, uint32_t serial, const char* name) {
    // Gives null both when no group is found and when the object cannot be made, so callers test
    // only the result.
    cGroup* group = map.FindGroup(T::Type());
    const cGUID guid(kgGameFixture::MAP_CONTENT_GUID_FIRST + static_cast<uint32_t>(index), serial);
    auto* object =
        group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false))
              : nullptr;
    if (object) object->SetName(name);
    return object;
}

// The folders of the data root that only some fixtures write to, made when first needed (the
// other fixtures' packs stay as they were).
void MakeFolders(std::initializer_list<const char*> subs) {
    // The error code overload keeps a failure from throwing, and a folder that is already there is
    // no error, so repeated calls for several maps are fine.
    std::error_code code;
    for (const char* sub : subs)
        std::filesystem::create_directories(std::filesystem::path(cFileSystem::GetDataRoot()) / sub, code);
}

// The rock's drawing data: a cube of ROCK_SIZE about its origin, one list of material 0.
eMeshChunkBuilder::Static RockChunk() {
    // Half the edge length: a ROCK_SIZE of 2 would put the faces at -1 and 1.
    constexpr float h = 0.5f * kgGameFixture::ROCK_SIZE;
    eMeshChunkBuilder::StaticList list;
    // Three axes with two sides each make six faces of four vertices, 24 vertices and 36 indices
    // in all. Corners are not shared between faces because each face needs its own normal.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // Index of the face's first vertex, taken before its vertices are added: 0 for the
            // first face, 4 for the second, 8 for the third.
            const auto first = static_cast<uint16_t>(list.verts.size());
            for (int corner = 0; corner < 4; ++corner) {
                float p[3], n[3] = {0, 0, 0};
                n[axis] = side;
                p[axis] = side * h;
                // Bit 0 of the corner picks the side on the next axis and bit 1 the side on the
                // one after, wrapping around. For axis 2 these are x and y, so corner 1 is at x =
                // h, y = -h. The same bits give the texture coordinates.
                p[(axis + 1) % 3] = (corner & 1) ? h : -h;
                p[(axis + 2) % 3] = (corner & 2) ? h : -h;
                list.verts.push_back({p[0], p[1], p[2], n[0], n[1], n[2], (corner & 1) ? 1.0f : 0.0f,
                                      (corner & 2) ? 1.0f : 0.0f});
            }
            // Two triangles that share the edge between corners 1 and 2. The second face, starting
            // at 4, gets 4, 5, 6, 6, 5, 7.
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) list.indices.push_back(static_cast<uint16_t>(first + i));
        }
    eMeshChunkBuilder::Static chunk;
    chunk.lists.push_back(list);
    return chunk;
}

// The rock's static mesh of one level (the cube's box) with its drawing data, read in as loading
// does through a scratch file beside the content.
bool FillRockMesh(eStaticMesh& mesh) {
    constexpr float h = 0.5f * kgGameFixture::ROCK_SIZE;
    // Built as a temporary and copied, because the target mesh already exists in the map's group
    // with its GUID; the temporary is freed on return.
    std::unique_ptr<eStaticMesh> levels(eMeshBuilder::BuildStatic(
        cMemPool::GetPool(&mesh), {{mBox(mVector3(-h, -h, -h), mVector3(h, h, h))}}));
    if (!levels) return false;
    mesh.CopyFrom(levels.get());
    // Named again after CopyFrom, so the name holds whatever the copy brought along.
    mesh.SetName(kgGameFixture::STATIC_TEMPLATE_NAME);
    mesh.m_nMaterials = 1;
    // The distance from the centre to a corner of the cube, the square root of 3 times h, so the
    // sphere encloses the whole cube.
    mesh.m_fRadius = 1.7320508f * h;
    const std::string scratch = std::string(cFileSystem::GetDataRoot()) + "/rock.chunk";
    // The result is kept rather than returned at once, so the scratch file is removed after a
    // failure too. Left behind, it would end up in the pack, since WritePack adds the whole
    // folder.
    const bool ok = eMeshChunkBuilder::Attach(mesh, RockChunk(), scratch.c_str());
    std::error_code code;
    std::filesystem::remove(scratch, code);
    return ok;
}

// The map's static model template "Rock", in a file of its own: the rock's mesh and a material set
// of one one-pass material, each in its file too.
eStaticModelTemplate* AddStaticTemplate(gcMap& map, int index) {
    // These folders have to exist before the saves at the end of this function.
    MakeFolders({eMesh::TYPE_DIRECTORY, eMaterial::TYPE_DIRECTORY, eMaterialSet::TYPE_DIRECTORY});
    const char* name = kgGameFixture::STATIC_TEMPLATE_NAME;
    auto* mesh = AddShared<eStaticMesh>(map, index, kgGameFixture::ROCK_SERIAL_FIRST, name);
    auto* material = AddShared<eOnePassModelMtl>(map, index, kgGameFixture::ROCK_SERIAL_FIRST + 1, name);
    auto* materials = AddShared<eModelMtlSet>(map, index, kgGameFixture::ROCK_SERIAL_FIRST + 2, name);
    auto* rock = AddShared<eStaticModelTemplate>(map, index, 4, name);
    // The order of the tests matters: FillRockMesh runs only when all four objects were made, so
    // its argument is never null.
    if (!mesh || !material || !materials || !rock || !FillRockMesh(*mesh)) return nullptr;
    material->PrepareForPlatform();
    materials->m_materials.Add(cHandleT<eMaterial>(material));
    rock->m_hMesh = mesh;
    rock->m_hMaterialSet = materials;
    // Comes after the mesh and the material set are assigned, so the template is initialized with
    // both in place.
    rock->Initialize(cMemPool::GetPool(rock), false);
    // The template is saved last, after the mesh, material and material set it builds on. Null is
    // returned on a failure, which AddStaticInstances turns into a failed step.
    for (cObject* object : {static_cast<cObject*>(mesh), static_cast<cObject*>(material),
                            static_cast<cObject*>(materials), static_cast<cObject*>(rock)})
        if (!SaveObject(*object, "static template", nullptr)) return nullptr;
    return rock;
}

// The preset-0 map's rooms, made by the room builder under the map's content GUIDs: a hall about
// the origin (where the trigger and the static instances stand) and a side room beyond its +x wall,
// joined by an open door. The set, each room and the door are written to their own files while
// the builder still holds the rooms.
bool AddMapRooms(gcMap& map, int index, eRoomSet& set) {
    MakeFolders({ePortal::TYPE_DIRECTORY});
    const uint32_t word = kgGameFixture::MAP_CONTENT_GUID_FIRST + static_cast<uint32_t>(index);
    // The builder gets one starting GUID with this map's content word, which keeps its rooms apart
    // from those of other maps.
    cRoomBuilder builder(*cMemPool::GetPool(&map), cGUID(word, kgGameFixture::MAP_ROOM_SERIAL_FIRST));
    eRoom* hall = builder.AddBox(kgGameFixture::MAP_ROOMS[0]);
    eRoom* side = builder.AddBox(kgGameFixture::MAP_ROOMS[1]);
    // The door stands in the hall's +x wall at floor height. It starts at y -1 and runs 2 along +y
    // to y 1, so it is centred on the hall's y origin.
    const float wall = kgGameFixture::MAP_ROOMS[0].m_max.x, floor = kgGameFixture::MAP_ROOMS[0].m_min.z;
    ePortal* door = builder.AddDoor(hall, side, mVector3(wall, -1.0f, floor), mVector3(0, 1, 0), 2.0f, 3.0f);
    // Both rooms and the door must have been added by now, and the set is filled only from the
    // finished rooms.
    builder.Finish();
    builder.FillSet(set);
    hall->SetName("Hall");
    side->SetName("Side");
    door->SetName("Door");
    // The first failed save stops the rest.
    return SaveObject(*hall, "map's room", nullptr) && SaveObject(*side, "map's room", nullptr) &&
           SaveObject(*door, "map's door", nullptr) && SaveObject(set, "map's room set", nullptr);
}

// A new object of the class in the region base's own group for it, written inside its file.
template <class T>
T* AddInline(gcRegionBase& base, const cGUID& guid, const char* name) {
    // Unlike AddToMap, this turns on inline writing itself. Each further object of the class sets
    // the flag again, which changes nothing, and a failure returns before it is touched.
    cGroup* group = base.FindOwnGroup(T::Type());
    auto* object =
        group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false))
              : nullptr;
    if (!object) return nullptr;
    object->SetName(name);
    group->SetWritesContents(true);
    return object;
}

// Static instances of the template, placed a few metres apart from x; serials from first.
bool AddStaticInstances(gcRegionBase& base, eStaticModelTemplate* rock, uint32_t word, uint32_t first) {
    for (int i = 0; i < kgGameFixture::STATIC_INSTANCES; ++i) {
        cFixedString name;
        name.Format("Rock%i", i + 1);
        auto* instance =
            AddInline<gcStaticInstance>(base, cGUID(word, first + static_cast<uint32_t>(i)), name.c_str());
        // The template is tested here, so callers can hand over the result of AddStaticTemplate
        // without checking it first.
        if (!instance || !rock) return false;
        instance->m_hTemplate = rock;
        // The scale grows by a half per instance: 1.0, 1.5, 2.0 and so on.
        instance->m_fScale = 1.0f + 0.5f * static_cast<float>(i);
    }
    return true;
}

// A map that already has a room set returns at once, so it gets no timer, trigger, variables or
// static instances from here either. WriteMaps calls the caller's makeMap before this for that
// reason.
bool FillMap(gcMap& map, int index, const cGameFixture& fixture) {
    // A room set the caller's content gave the map stays its own.
    if (map.m_hRoomSet.Get()) return true;
    auto* rooms = AddToMap<eRoomSet>(map, index, 1, "Rooms");
    if (!rooms) return false;
    map.m_hRoomSet = rooms;
    // Static instances and built rooms go only to maps of preset 0; the region map has its own in
    // its regions.
    const bool preset0 = map.GetPreset() == 0;
    // The template is made as an argument, and its null result on failure makes the whole
    // condition fail. Instance serials start at 0x10.
    if (fixture.bStaticInstances && preset0 &&
        !AddStaticInstances(map, AddStaticTemplate(map, index),
                            kgGameFixture::MAP_CONTENT_GUID_FIRST + static_cast<uint32_t>(index), 0x10))
        return false;
    if (!FillTimerAndTrigger(map, index)) return false;
    // Without built rooms the set is still saved, empty, so that the map's reference has a file
    // behind it. AddMapRooms saves the set itself.
    return fixture.bRooms && preset0 ? AddMapRooms(map, index, *rooms)
                                     : SaveObject(*rooms, "map's room set", nullptr);
}

// -- The region map -----------------------------------------------------------------------------

// Objects a region's file refers to, made in the map's groups only to be written, then deleted
// so that the map's own file does not list them.
struct cRegionFiles {
    // Holds the objects to delete, in the order they were made. Pointers returned by Add are valid
    // only while this struct lives.
    std::vector<cObject*> objects;
    ~cRegionFiles() {
        // Runs backwards, so a region's room set goes before the room it lists.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
    }
    template <class T>
    T* Add(gcMap& map, const cGUID& guid, const char* name) {
        // Only an object that was really made is named and entered in the list; otherwise the
        // caller gets null.
        cGroup* group = map.FindGroup(T::Type());
        auto* object = group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group),
                                                                   false, false))
                             : nullptr;
        if (object) {
            object->SetName(name);
            objects.push_back(object);
        }
        return object;
    }
};

// Region n's own room set of one box room, 10 m along x per region.
bool AddRegionRooms(gcMap& map, gcRegion& region, uint32_t word, uint32_t base, cRegionFiles& files) {
    // The caller passes the region number shifted left by 8, so this shift gets it back. Region 3
    // has 0x300 and its room runs from x 30 to 38, which leaves a gap of 2 before region 4.
    const float x = 10.0f * static_cast<float>(base >> 8);
    const mBox box(mVector3(x, 0, 0), mVector3(x + 8, 8, 4));
    auto* room = files.Add<eRoom>(map, cGUID(word, base + 1), region.GetName());
    auto* set = files.Add<eRoomSet>(map, cGUID(word, base + 2), region.GetName());
    if (!room || !set) return false;
    room->SetFrame(mMatrix4::Identity());
    room->SetShape(0, box, cRoomBuilder::BuildBoxTree(*cMemPool::GetPool(room), box, room));
    // The smallest possible tree: a single node that covers the box and holds one room from index
    // 0 of the handle list.
    eRoomTreeNode node;
    node.m_nFirst = 0;
    node.m_nCountOrChild = 1;
    node.m_bounds = box;
    cHandle handle;
    handle.Set(room);
    set->SetRooms(&node, 1, &handle, 1);
    // Set before WriteRegion saves the region, so that the region's file names its room set.
    region.m_hRoomSet = set;
    return SaveObject(*room, "region's room", nullptr) && SaveObject(*set, "region's room set", nullptr);
}

// Region n's triggers, timers (the first auto-start) and static instances, inside its file.
bool AddRegionObjects(gcRegion& region, eStaticModelTemplate* rock, uint32_t word, uint32_t base) {
    // Serials are split into blocks of 16 above the base: triggers from 0x10, timers from 0x20,
    // instances from 0x30. Region 2's second trigger is 0x211. A count above 16 would run into the
    // next block.
    for (int i = 0; i < kgGameFixture::REGION_TRIGGERS; ++i) {
        cFixedString name;
        name.Format("%sTrigger%i", region.GetName(), i + 1);
        auto* trigger =
            AddInline<gcTrigger>(region, cGUID(word, base + 0x10 + static_cast<uint32_t>(i)), name.c_str());
        if (!trigger) return false;
        trigger->m_nType = gcTrigger::TRIGGERTYPE_PLAYER;
        // Only the first trigger starts active, so a region with several has both states.
        trigger->m_bStartActive = i == 0;
    }
    for (int i = 0; i < kgGameFixture::REGION_TIMERS; ++i) {
        cFixedString name;
        name.Format("%sTimer%i", region.GetName(), i + 1);
        auto* timer =
            AddInline<gcTimer>(region, cGUID(word, base + 0x20 + static_cast<uint32_t>(i)), name.c_str());
        if (!timer) return false;
        timer->SetFlags(i == 0 ? gcTimer::TMF_AUTOSTART : 0);
        // Each timer runs longer than the one before: one, two, three times REGION_TIMER_TICKS.
        timer->SetDuration(cTime(kgGameFixture::REGION_TIMER_TICKS * (i + 1)));
    }
    return AddStaticInstances(region, rock, word, base + 0x30);
}

// Region n has serial n and its contents start at n shifted left by 8, so region 2 is 2 and its
// contents start at 0x200. The two ranges stay apart while n is between 1 and 255.
bool WriteRegion(gcMap& map, int index, int n, eStaticModelTemplate* rock) {
    const uint32_t word = kgGameFixture::REGION_GUID_FIRST + static_cast<uint32_t>(index);
    const uint32_t base = static_cast<uint32_t>(n) << 8;
    gcRegion* region = map.CreateRegion(kgGameFixture::RegionGUID(index, n), 0, false);
    if (!region) return false;
    cFixedString name;
    name.Format("Region%i", n);
    region->SetName(name.c_str());
    cRegionFiles files;
    // The region is saved last, once its rooms and objects are in place. A result is kept instead
    // of returning early, so the region is deleted on failure as well.
    bool ok = AddRegionRooms(map, *region, word, base, files) &&
              AddRegionObjects(*region, rock, word, base) && SaveObject(*region, "region", nullptr);
    // Goes before files leaves scope, so the region no longer refers to the room set when that is
    // deleted.
    delete region;
    return ok;
}

// Adds a group to the map with one set per pair of region numbers. The number 0 stands for no
// region and gives an empty GUID, so {1, 0} is region 1 alone. The group is made with the map as
// its owner and each set with the group.
gcRegionSetGroup* AddRegionSetGroup(gcMap& map, const char* name,
                                    std::initializer_list<std::pair<int, int>> sets, int index) {
    cMemPool* pool = cMemPool::GetPool(&map);
    auto* group = static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(pool, &map));
    group->SetName(name);
    map.m_regionSetGroups.Add(group);
    for (const auto& [first, second] : sets) {
        auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(pool, group));
        set->m_aRegions[0] = first ? kgGameFixture::RegionGUID(index, first) : cGUID();
        set->m_aRegions[1] = second ? kgGameFixture::RegionGUID(index, second) : cGUID();
        group->m_sets.Add(set);
    }
    return group;
}

// Writes all regions to their own files first, then the groups that name them by GUID. Region
// numbers start at 1 because 0 means none in the pairs below. A missing rock template shows up as
// a failure of the first region.
bool FillRegionMap(gcMap& map, int index) {
    eStaticModelTemplate* rock = AddStaticTemplate(map, index);
    for (int n = 1; n <= kgGameFixture::REGIONS; ++n)
        if (!WriteRegion(map, index, n, rock)) return false;
    // The first group offers regions 1 and 2 together or region 1 alone; the second pairs 3 with
    // 2, so region 2 belongs to sets of both groups.
    gcRegionSetGroup* outside =
        AddRegionSetGroup(map, kgGameFixture::REGION_GROUP_NAMES[0], {{1, 2}, {1, 0}}, index);
    AddRegionSetGroup(map, kgGameFixture::REGION_GROUP_NAMES[1], {{3, 2}}, index);
    // The map starts with the first set, regions 1 and 2. The set's id is read only after the set
    // has been added to its group.
    map.SetInitialRegionSet(outside->m_sets[0]->GetId());
    return true;
}

// -- Cinematics -----------------------------------------------------------------------------------

cGUID CinematicGUID(uint32_t serial) { return cGUID(kgGameFixture::CINEMATIC_GUID_FIRST, serial); }

// The event is made with the cinematic as its owner and entered in its list, so callers use the
// returned pointer only to fill in more. Times are in ticks of 1/600 second, the rate SetTone
// uses, so 300 is half a second.
gcCinematicEvent* AddCinematicEvent(gcCinematic& cinematic, cMemPool& pool, int ticks, const char* label) {
    auto* event = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&pool, &cinematic));
    if (!event) return nullptr;
    event->SetTime(cTime(ticks));
    event->SetLabel(label);
    cinematic.m_Events.Add(event);
    return event;
}

// A networked cinematic of two silent events, at 0 and 300 ticks.
bool FillCinematic(gcCinematic& cinematic, cMemPool& pool) {
    cinematic.AddFlags(cObject::OF_NETWORKED);
    return AddCinematicEvent(cinematic, pool, 0, "Begin") && AddCinematicEvent(cinematic, pool, 300, "End");
}

// The map's ordinary cinematic lives in the map's file.
// The streamed packages: what each one's configuration and cinematic say of it.
struct tPackage {
    // Added to CINEMATIC_TABLE_FIRST and CINEMATIC_VOICE_FIRST for the package's string table and
    // voice-over, so the three GUIDs of a package follow from this one number.
    uint32_t serial;
    const char* name;
    bool bFullscreen;
    bool bDoubleBuffered;
    bool bSkippable;
    bool bCancelable;
    int nTicks;  // the last event's time
};
// Between them the three packages cover both values of each of the four flags. Both
// FillMapCinematics and WriteCinematics walk this table, so a new row gets a configuration as well
// as a package file.
constexpr tPackage PACKAGES[] = {
    {kgGameFixture::CINEMATIC_WINDOWED, "Windowed", false, true, true, false,
     kgGameFixture::CINEMATIC_PACKAGE_TICKS},
    {kgGameFixture::CINEMATIC_FULLSCREEN, "Fullscreen", true, false, false, true,
     kgGameFixture::CINEMATIC_PACKAGE_TICKS},
    {kgGameFixture::CINEMATIC_FOLLOWER, "Follower", false, true, false, false,
     kgGameFixture::CINEMATIC_FOLLOWER_TICKS},
};

bool FillMapCinematics(gcMap& map, int index) {
    auto* cinematic = AddToMap<gcCinematic>(map, index, 4, kgGameFixture::MAP_CINEMATIC_NAME);
    if (!cinematic || !FillCinematic(*cinematic, *cMemPool::GetPool(cinematic))) return false;
    // The cinematic is written inside the map's file, so this has to precede the map's save.
    map.FindOwnGroup(gcCinematic::Type())->SetWritesContents(true);
    cMemPool* pool = cMemPool::GetPool(&map);
    auto* group =
        static_cast<gcStreamedCinematicConfigGroup*>(cNewObject<gcStreamedCinematicConfigGroup>(pool, &map));
    if (!group) return false;
    group->SetName("Cinematics");
    map.m_configGroups.Add(group);
    for (const tPackage& package : PACKAGES) {
        auto* config =
            static_cast<gcStreamedCinematicConfig*>(cNewObject<gcStreamedCinematicConfig>(pool, group));
        if (!config) return false;
        // The configuration names its package by GUID alone. WriteCinematics has already written
        // and deleted the packages when the maps are made.
        config->m_cinematic = cTypedGUID<gcStreamedCinematic>(CinematicGUID(package.serial));
        config->m_bFullscreen = package.bFullscreen;
        config->m_bDoubleBuffered = package.bDoubleBuffered;
        group->m_configs.Add(config);
    }
    return true;
}

// Sound data keeps its samples in a buffer of the sound device. Without a device up, the writer
// opens the loopback device for its own writes (nothing is heard) and closes it after.
class cWriterAudio {
public:
    // Leaves a device that is already open alone; the members then keep their defaults and the
    // destructor does nothing.
    cWriterAudio() {
        if (eAudioPlatform::GetDirectSound()) return;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = CLASS_NAME;
        RegisterClassA(&wc);
        // A window handle is needed to open the device. The window has no visible style and is not
        // shown.
        m_window =
            CreateWindowExA(0, CLASS_NAME, "fixture", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        // Switched on before Init, so that the device opened there is the loopback one.
        PlatSetSoundLoopback(TRUE);
        m_bOwn = eAudioPlatform::Init(m_window);
    }
    ~cWriterAudio() {
        // The device is shut down before the window it was opened with is destroyed, and only if
        // this object opened it.
        if (m_bOwn) eAudioPlatform::Shutdown();
        if (!m_window) return;
        PlatSetSoundLoopback(FALSE);
        DestroyWindow(m_window);
        UnregisterClassA(CLASS_NAME, nullptr);
    }
    // A copy would tear down the same device and window a second time.
    cWriterAudio(const cWriterAudio&) = delete;
    cWriterAudio& operator=(const cWriterAudio&) = delete;

private:
    static constexpr const char* CLASS_NAME = "KelgrinFixtureWriter";
    HWND m_window = nullptr;
    bool m_bOwn = false;
};

// The voice-over's samples: a 440 Hz tone at a quarter of full scale.
bool SetTone(gcVoiceOver& voice, cMemPool& pool) {
    constexpr unsigned RATE = kgGameFixture::CINEMATIC_VOICE_RATE;
    // Ticks are 1/600 second, so a rate of 22050 and a length of 300 ticks would give 11025
    // samples.
    const size_t frames = static_cast<size_t>(RATE) * kgGameFixture::CINEMATIC_VOICE_TICKS / 600;
    std::vector<int16_t> samples(frames);
    // The peak is 8192, a quarter of the 16-bit range of 32768. The product starts with a double,
    // so the division by RATE keeps its fraction.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(8192.0 * std::sin(6.283185307179586 * 440.0 * i / RATE));
    voice.m_nLength = kgGameFixture::CINEMATIC_VOICE_TICKS;
    voice.m_nSampleRate = RATE;
    voice.m_nBitsPerSample = 16;
    // Mono with 16 bits makes 2 bytes per frame, hence RATE * 2 bytes per second and frames * 2
    // bytes of data.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16, 0};
    return voice.SetSamples(format, samples.data(), static_cast<uint32_t>(frames * 2), &pool);
}

// A package with its string table (the line and the speaker's text), its voice-over and an empty
// entity group, each in its own file.
bool WritePackage(const tPackage& kind, std::string* error) {
    const uint32_t serial = kind.serial;
    const char* const name = kind.name;
    // Each package has a pool of its own, declared before the package is made. The package must be
    // deleted before this function returns and the pool ends.
    cStaticMemPool pool("Cinematic", cHostBudget(0x100000), 0);
    auto* package = static_cast<gcStreamedCinematic*>(cNewObject<gcStreamedCinematic>(&pool, nullptr));
    if (!package) {
        if (error) *error = "cannot make a streamed cinematic";
        return false;
    }
    package->SetGUID(CinematicGUID(serial));
    package->SetName(name);
    auto* table = static_cast<gcStringTable*>(
        package->GetGroup(gcStreamedCinematic::GROUP_STRINGTABLES)
            ->CreateObject(gcStringTable::Type(),
                           CinematicGUID(kgGameFixture::CINEMATIC_TABLE_FIRST + serial), &pool, false,
                           false));
    auto* voice = static_cast<gcVoiceOver*>(
        package->GetGroup(gcStreamedCinematic::GROUP_SOUNDDATA)
            ->CreateObject(gcVoiceOver::Type(), CinematicGUID(kgGameFixture::CINEMATIC_VOICE_FIRST + serial),
                           &pool, false, false));
    // From here on failures are carried in ok rather than returned, so the package is deleted on
    // each path.
    bool ok = table && voice;
    if (ok) {
        table->SetName(name);
        voice->SetName(name);
        gcStringRef refs[2];
        const char16_t* texts[2] = {u"A line of the cinematic.", u"Narrator"};
        // refs[0] becomes the spoken line and refs[1] the speaker's text, in the order of texts.
        for (int i = 0; i < 2; ++i) {
            auto* string = static_cast<gcString*>(cNewObject<gcString>(&pool, table));
            string->SetText(texts[i]);
            table->AddString(string, refs[i]);
        }
        voice->m_Text = refs[0];
        voice->m_SecondText = refs[1];
        // This needs a sound device, which WriteCinematics holds open around the calls.
        ok = SetTone(*voice, pool);
        if (!ok && error) *error = "cannot hold the voice-over's samples";
    }
    gcCinematic& cinematic = package->GetCinematic();
    // After an earlier failure line stays null, and the test below then keeps ok false.
    gcCinematicEvent* line = ok ? AddCinematicEvent(cinematic, pool, 0, "Line") : nullptr;
    if (line) {
        line->m_hVoiceOver.Set(voice);
        line->m_bPlainSound = true;
    }
    // This event marks the end, so the package's tick count decides how long it runs.
    ok = line && AddCinematicEvent(cinematic, pool, kind.nTicks, "End");
    cinematic.m_bSkippable = kind.bSkippable;
    cinematic.m_bCancelable = kind.bCancelable;
    // The table and voice-over are saved before the package that refers to them, and the first
    // failed save leaves its own text in error.
    ok = ok && SaveObject(*table, "cinematic's string table", error) &&
         SaveObject(*voice, "cinematic's voice-over", error) &&
         SaveObject(*package, "streamed cinematic", error);
    // Fills in a general text only if no step has left a more exact one.
    if (!ok && error && error->empty()) *error = "cannot make a streamed cinematic";
    delete package;
    return ok;
}

// The game's external cinematic in its own file, and the packages.
bool WriteCinematics(gcGame& game, cMemPool& pool, std::string* error) {
    // The group is found by its type, not by a fixed slot. Empty slots are passed over and the
    // first match ends the search.
    int count = 0;
    cGroup* group = nullptr;
    cGroup** groups = game.GetGroups(count);
    for (int i = 0; i < count && !group; ++i)
        if (groups[i] && groups[i]->GetType() == gcExternalCinematicGroup::Type()) group = groups[i];
    auto* external = group ? static_cast<gcExternalCinematic*>(group->CreateObject(
                                 gcExternalCinematic::Type(),
                                 CinematicGUID(kgGameFixture::CINEMATIC_EXTERNAL), &pool, false, false))
                           : nullptr;
    if (!external || !FillCinematic(external->GetCinematic(), pool)) {
        if (error) *error = "cannot make the external cinematic";
        return false;
    }
    external->SetName("Outro");
    if (!SaveObject(*external, "external cinematic", error)) return false;
    // One device serves all packages and is closed on each way out of the function, also when a
    // package fails. The external cinematic needs none, as its events are silent.
    cWriterAudio audio;
    for (const tPackage& package : PACKAGES)
        if (!WritePackage(package, error)) return false;
    return true;
}

// -- The game's settings ------------------------------------------------------------------------

// A new object of the class in the game's group slot, under the game-content GUID of serial.
template <class T>
T* AddToGame(gcGame& game, int slot, uint32_t serial, const char* name) {
    int count = 0;
    // The slot must be a valid index into the game's group array; it is not compared with count.
    cGroup* group = game.GetGroups(count)[slot];
    const cGUID guid(kgGameFixture::GAME_CONTENT_GUID_FIRST, serial);
    auto* object =
        group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group), false, false))
              : nullptr;
    if (object) object->SetName(name);
    return object;
}

// Positions in the array that gcGame::GetGroups returns. They must follow the order of that array,
// or the cast in AddToGame would be given an object from the wrong group.
constexpr int GROUP_SOUNDDATA = 2;
constexpr int GROUP_VARIABLES = 6;
constexpr int GROUP_ENUMERATIONS = 10;
constexpr int GROUP_STRINGTABLES = 12;
constexpr int GROUP_EXTERNAL_VARIABLES = 14;
constexpr int GROUP_TABLETEMPLATES = 16;

// Objects of the game's settings that keep their own files.
struct cSettingsFiles {
    // Pointers only: the objects belong to the game's groups and are not deleted here. The array
    // holds 64, so it has to grow with the settings.
    cObject* apObjects[64] = {};
    int nObjects = 0;
    template <class T>
    T* Keep(T* object) {
        // A null passes straight through, so Keep can be wrapped around AddToGame and the caller
        // tests the result once.
        if (object && nObjects < 64) apObjects[nObjects++] = object;
        return object;
    }
};

gcEnumeration* AddEnumeration(gcGame& game, cMemPool& pool, cSettingsFiles& files, uint32_t serial,
                              const char* name, int entries) {
    auto* enumeration = files.Keep(AddToGame<gcEnumeration>(game, GROUP_ENUMERATIONS, serial, name));
    // The null test in the loop condition lets a failed enumeration skip the loop and come back as
    // null.
    for (int i = 0; enumeration && i < entries; ++i) {
        auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&pool, enumeration));
        cFixedString text;
        // Entries are named after the enumeration and their index, such as Volume0 to Volume3.
        text.Format("%s%i", name, i);
        entry->SetName(text.c_str());
        gcEnumerationEntryRef ref;
        enumeration->AddEntry(entry, ref);
    }
    return enumeration;
}

// The number of values should equal the number of entries in names, as with the four volumes. The
// set is sized before the values are written by index.
void AddFloatSet(gcGameSettings& settings, cBaseArray<gcFloatSet>& sets, cMemPool& pool, gcEnumeration* names,
                 std::initializer_list<float> values) {
    auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&pool, &settings));
    set->m_hNames = names;
    set->SetSize(static_cast<int>(values.size()));
    int i = 0;
    for (float value : values) set->m_Values[i++] = value;
    sets.Add(set);
}

void AddStringSet(gcGameSettings& settings, cBaseArray<gcStringSet>& sets, cMemPool& pool,
                  gcEnumeration* names, const gcStringRef& text) {
    auto* set = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&pool, &settings));
    set->m_hNames = names;
    // The size comes from the enumeration, so there is one value per entry, all with the same
    // text; without names the set is empty.
    set->SetSize(names ? names->GetNumEntries() : 0);
    for (int i = 0; i < set->GetSize(); ++i) set->m_Values[i] = text;
    sets.Add(set);
}

// Takes two serials, the given one for the table and the next for its column names. That is why
// FillSettings passes 7 and then 9.
gcTableTemplate* AddTable(gcGame& game, cMemPool& pool, cSettingsFiles& files, uint32_t serial,
                          const char* name, int rows) {
    auto* table = files.Keep(AddToGame<gcTableTemplate>(game, GROUP_TABLETEMPLATES, serial, name));
    if (!table) return nullptr;
    // The order is names, Initialize, column, rows: the single column name is there before the
    // table is initialized, and the column before the rows are set.
    table->m_hColumnNames = AddEnumeration(game, pool, files, serial + 1, "Column", 1);
    table->Initialize(&pool, false);
    table->SetColumn(0, static_cast<gcTableColumnFloat*>(cNewObject<gcTableColumnFloat>(&pool, table)));
    table->SetNumRows(rows);
    return table;
}

// Profile options of two float sets, a string set and a table; save-game variables of a float
// set, a string set and a table; header values from the two option float sets; the title.
bool FillSettings(gcGame& game, cMemPool& pool, cSettingsFiles& files) {
    // The settings are reached through the class, not the parameter, so the game must have been
    // made before this.
    gcGameSettings& settings = *gcGame::GetSettings();
    gcEnumeration* volumes = AddEnumeration(game, pool, files, 1, "Volume", 4);
    gcEnumeration* options = AddEnumeration(game, pool, files, 2, "Option", 2);
    gcEnumeration* texts = AddEnumeration(game, pool, files, 3, "Text", 1);
    gcEnumeration* saved = AddEnumeration(game, pool, files, 4, "Saved", 3);
    gcEnumeration* savedTexts = AddEnumeration(game, pool, files, 5, "SavedText", 2);
    auto* strings = files.Keep(AddToGame<gcStringTable>(game, GROUP_STRINGTABLES, 6, "Strings"));
    // Checked together here, as the sets below read entries from these objects.
    if (!volumes || !options || !texts || !saved || !savedTexts || !strings) return false;
    // refs[0] is shared by the option and the save string sets; refs[1] serves only as the title.
    gcStringRef refs[2];
    const char16_t* values[2] = {u"Player", u"Fixture Game"};
    for (int i = 0; i < 2; ++i) {
        auto* string = static_cast<gcString*>(cNewObject<gcString>(&pool, strings));
        string->SetText(values[i]);
        strings->AddString(string, refs[i]);
    }
    AddFloatSet(settings, settings.GetOptionFloatSets(), pool, volumes, {1.0f, 1.0f, 1.0f, 1.0f});
    AddFloatSet(settings, settings.GetOptionFloatSets(), pool, options, {0.5f, 2.0f});
    AddStringSet(settings, settings.GetOptionStringSets(), pool, texts, refs[0]);
    AddFloatSet(settings, settings.GetSaveFloatSets(), pool, saved, {0.0f, 1.0f, 3.0f});
    AddStringSet(settings, settings.GetSaveStringSets(), pool, savedTexts, refs[0]);
    gcTableTemplate* optionTable = AddTable(game, pool, files, 7, "OptionTable", 2);
    gcTableTemplate* saveTable = AddTable(game, pool, files, 9, "SaveTable", 3);
    if (!optionTable || !saveTable) return false;
    settings.GetOptionTables().Add(gcGameSettings::TableRef(optionTable));
    settings.GetSaveTables().Add(gcGameSettings::TableRef(saveTable));
    // Both header values are entries of the Option enumeration, whose float set holds 0.5 and 2.0.
    settings.GetHeaderValueRef(0) = options->GetEntry(0);
    settings.GetHeaderValueRef(1) = options->GetEntry(1);
    settings.GetTitleRef() = refs[1];
    settings.SetCounts(kgGameFixture::PROFILE_SLOTS, kgGameFixture::SAVE_SLOTS, kgGameFixture::SAVE_BUFFERS);
    return true;
}

// The game's variables (inline in the game's file), its external variables and its looping sound.
bool FillVariablesAndSound(gcGame& game, cSettingsFiles& files) {
    // These are not passed to Keep because they are written inside the game's file; the external
    // variables below are, since each has a file of its own.
    for (int i = 0; i < kgGameFixture::GAME_VARIABLES; ++i)
        if (!AddToGame<gcVariable>(game, GROUP_VARIABLES, kgGameFixture::GAME_VARIABLE_SERIAL_FIRST + i,
                                   "Variable"))
            return false;
    int count = 0;
    game.GetGroups(count)[GROUP_VARIABLES]->SetWritesContents(true);
    for (int i = 0; i < kgGameFixture::EXTERNAL_VARIABLES; ++i)
        if (!files.Keep(AddToGame<gcExternalVariable>(game, GROUP_EXTERNAL_VARIABLES,
                                                      kgGameFixture::EXTERNAL_VARIABLE_SERIAL_FIRST + i,
                                                      "ExternalVariable")))
            return false;
    auto* loop = files.Keep(AddToGame<eSoundDataMap>(game, GROUP_SOUNDDATA, kgGameFixture::LOOP_SOUND_SERIAL,
                                                     kgGameFixture::LOOP_SOUND_NAME));
    if (!loop) return false;
    // Only the length and the loop flag are filled in; no samples are given to this sound.
    loop->m_nLength = kgGameFixture::LOOP_SOUND_TICKS;
    loop->m_bLooping = true;
    return true;
}

// Runs after the caller's fillGame, so changes made there to these objects are saved too.
bool SaveFiles(const cSettingsFiles& files, std::string* error) {
    for (int i = 0; i < files.nObjects; ++i)
        if (!SaveObject(*files.apObjects[i], "game's settings data", error)) return false;
    return true;
}

bool WriteMaps(gcGame& game, const cGameFixture& fixture, std::string* error) {
    // With bWriteMaps off the loop does not run and the call succeeds, while the game's list still
    // names the maps.
    for (int i = 0; fixture.bWriteMaps && i < game.m_maps.GetSize(); ++i) {
        // Compared with the zero-based index, so a value outside the list means that no map has
        // regions.
        const bool regions = i == fixture.nRegionMap;
        gcMap* map = game.CreateMap(game.m_maps[i], regions ? gcConfig::MRP_WITHREGIONS : 0);
        cFixedString name;
        name.Format("Map%i", i + 1);
        if (map) map->SetName(name.c_str());
        // The caller has two hooks: this one before the standard contents, where it may supply its
        // own room set, and fillMap after them, just before the save.
        if (map && fixture.makeMap) fixture.makeMap(*map, *cMemPool::GetPool(map));
        bool ok = map && FillMap(*map, i, fixture) && (!regions || FillRegionMap(*map, i)) &&
                  (!fixture.bCinematics || FillMapCinematics(*map, i));
        if (ok && fixture.fillMap) fixture.fillMap(*map, *cMemPool::GetPool(map));
        ok = ok && SaveObject(*map, "map", error);
        // The map helpers save with a null error, so this is where their failures get a text.
        if (!ok && error && error->empty()) *error = "cannot make the map";
        // Done before the next map is made, whether or not this one worked, so one map at a time
        // is alive.
        gcMap::Destroy(map);
        if (!ok) return false;
    }
    return true;
}

// The profile is written as the program writes it, through its own save, under the program's data
// root; the writer's data root comes back after.
bool StoreProfile(cMemPool& pool, const std::string& dataRoot, std::string* error) {
    // Kept as a copy, since the root is about to be replaced and must be restored below.
    const std::string oldRoot = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(dataRoot.c_str());
    // Called after each change of the data root, here and after the restore, so that the save root
    // is worked out from the current one.
    eMemCardPlatform::Init();
    std::error_code code;
    std::filesystem::create_directories(eMemCardPlatform::GetSaveRoot(), code);
    gcGameSettings& settings = *gcGame::GetSettings();
    settings.Initialize(&pool, false);
    gcProfile* profile = settings.GetProfile(0);
    // The result is stored instead of returned, so that the old root comes back after a failure as
    // well.
    const bool ok = profile && profile->Save(false, true, false) == eMemCardPlatform::STATUS_OK;
    cFileSystem::SetDataRoot(oldRoot.c_str());
    eMemCardPlatform::Init();
    if (!ok && error) *error = "cannot store the profile";
    return ok;
}

// Makes the game in a pool of the configured size, so the configuration must exist before this
// call. The pool is declared first and the game deleted on each way out, before the pool ends.
bool WriteGameAndScreen(const cGameFixture& fixture, std::string* error) {
    cStaticMemPool pool("Game", cHostBudget(static_cast<uint32_t>(gcConfig::Get()->m_nGamePoolSize)), 0);
    auto* game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
    if (!game) {
        if (error) *error = "cannot make the game";
        return false;
    }
    FillLists(*game, fixture);
    cSettingsFiles files;
    if (!FillSettings(*game, pool, files) || !FillVariablesAndSound(*game, files)) {
        if (error) *error = "cannot make the game's settings";
        delete game;
        return false;
    }
    // Comes after the standard settings and before the first save, so the caller can change them
    // and still have the changes written.
    if (fixture.fillGame) fixture.fillGame(*game, pool);
    // Each optional part counts as done when it was not asked for. The order matters: the
    // settings' own files, the packages, the game, then the maps and the profile, and a failure
    // skips what follows.
    bool ok = SaveFiles(files, error) && (!fixture.bCinematics || WriteCinematics(*game, pool, error)) &&
              (!fixture.bGame || SaveObject(*game, "game", error)) && WriteMaps(*game, fixture, error) &&
              (fixture.profileDataRoot.empty() || StoreProfile(pool, fixture.profileDataRoot, error));
    if (ok && fixture.bLoadingScreen) {
        auto* screen =
            static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&game->GetLoadingPool(), nullptr));
        // The screen takes the game's own GUID, the one FillLists set as the default loading
        // screen.
        screen->SetGUID(game->GetGUID());
        screen->SetName("Game");
        ok = SaveObject(*screen, "loading screen", error);
        // The screen lives in the game's loading pool, so it has to go before the game.
        delete screen;
    }
    delete game;
    return ok;
}
#endif

}  // namespace

// The one place that forms a region's GUID; WriteRegion uses it for the region and FillRegionMap's
// sets to refer to it, so both agree. Region 2 of map 0 is REGION_GUID_FIRST with serial 2.
cGUID kgGameFixture::RegionGUID(int mapIndex, int n) {
    return cGUID(REGION_GUID_FIRST + static_cast<uint32_t>(mapIndex), static_cast<uint32_t>(n));
}

bool kgGameFixture::WriteFolder(const std::string& folder, const cGameFixture& fixture, std::string* error) {
#if defined(KG_FINAL)
    (void)folder;
    (void)fixture;
    if (error) *error = "the Final build writes no records";
    return false;
#else
    std::error_code code;
    // Makes the folders common to all fixtures, including any missing parents; the ones that only
    // some fixtures need come from MakeFolders.
    for (const char* sub :
         {gcConfiguration::TYPE_DIRECTORY, gcGame::TYPE_DIRECTORY, gcLoadingScreen::TYPE_DIRECTORY,
          gcMap::TYPE_DIRECTORY, eRoomSet::TYPE_DIRECTORY, gcEnumeration::TYPE_DIRECTORY,
          gcStringTable::TYPE_DIRECTORY, gcTableTemplate::TYPE_DIRECTORY, gcExternalVariable::TYPE_DIRECTORY,
          eSoundData::TYPE_DIRECTORY, eRoom::TYPE_DIRECTORY, eGeomTemplate::TYPE_DIRECTORY,
          gcRegion::TYPE_DIRECTORY, gcStreamedCinematic::TYPE_DIRECTORY, gcVoiceOver::TYPE_DIRECTORY})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub, code);
    // The data root is global, so the old value is copied and set again at the end whether the
    // writing worked or not.
    const std::string oldRoot = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(folder.c_str());
    // Made even when bConfiguration is off, because WriteGameAndScreen reads the pool size from
    // it; the flag decides only whether it is saved.
    gcConfiguration* configuration = gcConfiguration::Create(cMemPool::GetGlobal());
    bool ok = configuration != nullptr;
    if (!ok && error) *error = "cannot make the configuration";
    if (ok && fixture.bConfiguration) ok = SaveObject(*configuration, "configuration", error);
    if (ok) ok = WriteGameAndScreen(fixture, error);
    // Comes after the game has been deleted, as the configuration has to last as long as the
    // writing.
    gcConfig::Unload();
    cFileSystem::SetDataRoot(oldRoot.c_str());
    return ok;
#endif
}

bool kgGameFixture::WritePack(const std::string& pakPath, const cGameFixture& fixture, std::string* error,
                              const std::string& extraFolder) {
    // The scratch folder sits beside the pack and takes its name: a.pak uses a.pak.content.
    const std::string content = pakPath + ".content";
    std::error_code code;
    // Clears what an earlier run may have left, since every file in the folder goes into the pack.
    std::filesystem::remove_all(content, code);
    if (!WriteFolder(content, fixture, error)) return false;
    cPackWriter writer;
    // The extra folder is optional and added after the fixture's own content.
    bool ok = writer.AddFolder(content) && (extraFolder.empty() || writer.AddFolder(extraFolder)) &&
              writer.WriteFile(pakPath);
    if (!ok && error) *error = writer.Error();
    std::filesystem::remove_all(content, code);
    return ok;
}

#pragma once
// The project's writer of game content for tests, the demo and the benchmarks: the configuration,
// the game, the game's own loading screen and (when asked) its maps, each through its class's own
// Write, into a content folder or a data.pak. Every reference it writes is either present or none.
//
// The writer runs in a process whose start-up lists have run, with no game, loading screen or
// configuration alive; it leaves none behind.

#include <functional>
#include <string>

#include "ccore/cguid.h"
#include "mmath/mbox.h"

class cMemPool;
class gcGame;
class gcMap;

struct cGameFixture {
    // The game's map list: GUIDs 00000002:00000001, 00000002:00000002, ... (their files are the
    // caller's); the first of them is the first map unless noFirstMap.
    int nMaps = 0;
    bool bNoFirstMap = true;
    // Writes every listed map too: a map of preset 0 named "Map<n>" (n from 1) with an empty room
    // set (unless bRooms), a repeating auto-start timer MAP_TIMER_NAME, a start-active player trigger
    // MAP_TRIGGER_NAME (a box of 2 x 2 x 2 about the origin) and MAP_VARIABLES variables.
    bool bWriteMaps = false;
    // Each preset-0 map also gets STATIC_INSTANCES static instances of the map's static model
    // template STATIC_TEMPLATE_NAME, in a file of its own with its mesh (a cube of ROCK_SIZE about
    // its origin, with drawing data) and its material set of one one-pass material.
    bool bStaticInstances = false;
    // Each preset-0 map's room set holds the rooms MAP_ROOMS, made by the room builder and joined
    // by an open door in their shared wall, instead of being empty.
    bool bRooms = false;
    // With bWriteMaps, the map of this index (0-based) streams regions instead: preset 1, no room
    // set of its own, and the region set groups REGION_GROUP_NAMES[0] with the sets (1, 2) and
    // (1, none) and REGION_GROUP_NAMES[1] with the set (3, 2) of the regions 1..REGIONS, each
    // region in its file "Regions/<GUID>.rgn" (GUIDs REGION_GUID_FIRST + map index, serial n) with
    // its own room set of one box room, REGION_TRIGGERS triggers, REGION_TIMERS timers (the first
    // an auto-start one) and STATIC_INSTANCES static instances; the first set is the initial one.
    // -1 for none.
    int nRegionMap = -1;
    // Loading screens listed per map (GUIDs 00000003:00000001, ...); the caller writes them.
    int nLoadingScreens = 0;
    bool bConfiguration = true;
    // False leaves the game's own file out: a pack whose game cannot be loaded.
    bool bGame = true;
    bool bLoadingScreen = true;
    // When not empty: the game's first profile ("Profile1", default options, empty save slots) is
    // stored in the save root a program with this data root uses.
    std::string profileDataRoot;

    // Cinematics: the map's ordinary cinematic MAP_CINEMATIC_NAME (written with the map), the
    // game's external cinematic and three streamed packages, each with a string table and a
    // voice-over of a generated tone, named by the map's configuration group (see below).
    bool bCinematics = false;
    // Called before the game is written: script nodes made in the pool go into its events.
    std::function<void(gcGame& game, cMemPool& pool)> fillGame;
    // Called before each map's fixture content is made, with the map's own pool; a map given a
    // room set here keeps it and gets no fixture content.
    std::function<void(gcMap& map, cMemPool& pool)> makeMap;
    // Called before each map is written, after its content is made, with the map's own pool.
    std::function<void(gcMap& map, cMemPool& pool)> fillMap;
};

namespace kgGameFixture {

// The GUID of the nth map (0-based) or per-map loading screen of a fixture.
constexpr unsigned MAP_GUID_FIRST = 2;
constexpr unsigned LOADING_SCREEN_GUID_FIRST = 3;
// The first word of the GUIDs of the objects inside the nth map: MAP_CONTENT_GUID_FIRST + n.
constexpr unsigned MAP_CONTENT_GUID_FIRST = 0x100;
// The first word of the GUIDs of the game's own data: the settings' enumerations, strings and
// tables, and the variables.
constexpr unsigned GAME_CONTENT_GUID_FIRST = 0x80;

// The game's settings: profile options of two float sets (four volumes, then two options whose
// values head every profile), a string set and a table; save-game variables of a float set, a
// string set and a table; the title "Fixture Game"; these slot and buffer counts.
constexpr int PROFILE_SLOTS = 2;
constexpr int SAVE_SLOTS = 3;
constexpr int SAVE_BUFFERS = 2;
// External variables of the game, with files of their own (serials from
// EXTERNAL_VARIABLE_SERIAL_FIRST).
constexpr int EXTERNAL_VARIABLES = 5;
constexpr unsigned EXTERNAL_VARIABLE_SERIAL_FIRST = 0x200;
// Variables of the game, written inline in its file (serials from GAME_VARIABLE_SERIAL_FIRST).
constexpr int GAME_VARIABLES = 20;
constexpr unsigned GAME_VARIABLE_SERIAL_FIRST = 0x300;
// A looping plain sound of the game, with a file of its own and no samples: it plays silence.
constexpr unsigned LOOP_SOUND_SERIAL = 0x400;
constexpr const char* LOOP_SOUND_NAME = "Loop";
constexpr int LOOP_SOUND_TICKS = 6000;
// The content of each written map: besides its timer and trigger, MAP_VARIABLES variables
// (serials from MAP_VARIABLE_SERIAL_FIRST), written inline in the map's file.
constexpr int MAP_VARIABLES = 10;
constexpr unsigned MAP_VARIABLE_SERIAL_FIRST = 0x10;
constexpr const char* MAP_TIMER_NAME = "Clock";
constexpr int MAP_TIMER_TICKS = 600;
constexpr const char* MAP_TRIGGER_NAME = "Entrance";
constexpr const char* STATIC_TEMPLATE_NAME = "Rock";
constexpr int STATIC_INSTANCES = 2;
constexpr float ROCK_SIZE = 1.0f;
// The rock's mesh, material and material set: serials ROCK_SERIAL_FIRST + 0, 1, 2.
constexpr uint32_t ROCK_SERIAL_FIRST = 0x50;
// The preset-0 map's rooms (cGameFixture::bRooms): the hall about the origin and the side room
// beyond its +x wall; the rooms and the door take serials from MAP_ROOM_SERIAL_FIRST.
inline const mBox MAP_ROOMS[2] = {mBox(mVector3(-5, -5, -1), mVector3(5, 5, 4)),
                                  mBox(mVector3(5, -5, -1), mVector3(15, 5, 4))};
constexpr uint32_t MAP_ROOM_SERIAL_FIRST = 0x40;
// The region map's content.
constexpr unsigned REGION_GUID_FIRST = 0x300;
constexpr int REGIONS = 3;
constexpr const char* REGION_GROUP_NAMES[2] = {"Outside", "Inside"};
constexpr int REGION_TRIGGERS = 2;
constexpr int REGION_TIMERS = 2;
constexpr int REGION_TIMER_TICKS = 300;

// The GUID of region n (1-based) of the region map of the index.
cGUID RegionGUID(int mapIndex, int n);

// The cinematics (cGameFixture::bCinematics), GUIDs CINEMATIC_GUID_FIRST:n. Each package's
// cinematic has an event at 0 that speaks its voice-over (plain sound, channel 0) and a last event
// at CINEMATIC_PACKAGE_TICKS (CINEMATIC_FOLLOWER_TICKS for the follower); the windowed one is
// double buffered, not full screen and skippable, the full-screen one cancelable, and the follower
// double buffered and not full screen like the windowed one, but neither skippable nor cancelable.
// The external cinematic and the map's have events at 0 and 300.
constexpr unsigned CINEMATIC_GUID_FIRST = 0xC0;
constexpr uint32_t CINEMATIC_WINDOWED = 1;
constexpr uint32_t CINEMATIC_FULLSCREEN = 2;
constexpr uint32_t CINEMATIC_EXTERNAL = 3;
constexpr uint32_t CINEMATIC_FOLLOWER = 4;
// A package's string table is CINEMATIC_GUID_FIRST:(0x10 + n), its voice-over (0x20 + n).
constexpr uint32_t CINEMATIC_TABLE_FIRST = 0x10;
constexpr uint32_t CINEMATIC_VOICE_FIRST = 0x20;
constexpr int CINEMATIC_PACKAGE_TICKS = 1200;
constexpr int CINEMATIC_FOLLOWER_TICKS = 600;
// The voice-over: a 440 Hz tone of 1.5 s, mono 16-bit at CINEMATIC_VOICE_RATE.
constexpr int CINEMATIC_VOICE_TICKS = 900;
constexpr unsigned CINEMATIC_VOICE_RATE = 22050;
// The map's ordinary cinematic, MAP_CONTENT_GUID_FIRST + n : 4.
constexpr const char* MAP_CINEMATIC_NAME = "Intro";

// Writes "Configurations/0000000100000001.cfg", "Games/0000000100000001.gam",
// "LoadingScreens/0000000100000001.ls" and the maps' files ("Maps", "RoomSets", "Rooms",
// "GeomTemplates", "Regions") under the folder; false with the reason in error.
bool WriteFolder(const std::string& folder, const cGameFixture& fixture, std::string* error);
// The same content (plus every file of the extra folders) packed as a data.pak at pakPath; the
// content is written to a scratch folder beside it first.
bool WritePack(const std::string& pakPath, const cGameFixture& fixture, std::string* error,
               const std::string& extraFolder = std::string());

}  // namespace kgGameFixture

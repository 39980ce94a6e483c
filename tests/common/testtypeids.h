#pragma once
// Type ids for classes that exist only in test binaries. They come from the ids that the program's
// registered type table leaves free, so a test class never takes an id a real class will use, and
// each id is registered by one test only (records are never removed).
//
// 614..647   type registry, object files, names (tests/ccore)
// 654..669   objects, groups, factories and references (tests/ccore)
// 670..677   typed handles
// 678..685   pointer arrays
// 686..693   owning pointers and stream operators
// 700..704   record kit (705 is a real class)
// 706..707   class-registration helper
// 708..709   navigation (tests/eengine)
// 710..711   audio (tests/eengine)
// 712..719   start-up and exit order
// 720..724   script node bases and their class pattern (tests/gcgamecore)
// 726..729   game data: strings, sets, tables and state machines (tests/gcgamecore)
// 730..731   materials and textures (tests/eengine; 264 the test settings of model materials)
// 732..733, 699, 735   physics controllers, templates and configs (tests/eengine)
// 698        a factory of the groups a test chooses (tests/eengine)
// 98         the sprite tests' material (tests/eengine)
// 348..351   particle and weather test materials (tests/eengine)
// 198, 199, 204, 219   the state-info probes (tests/gcgamecore)
// 736..742   script runtime: events, lists and handlers (tests/gcgamecore)
// 744        the audio demo tool's factory (tools/audiodemo)
// 745..748   geoms, templates and draw bins (tests/eengine)
// 299, 304   a dynamic model's counting controller and its template (tests/eengine)
// 375        the timer tests' event probe (tests/gcgamecore)
// 290        the player tests' event probe (tests/gcgamecore)
// 376        the desired-object tests' relationship (tests/gcgamecore)
// 380..382   the static-instance tests' geometry templates and geom (tests/gcgamecore)
// 398, 408, 416   the desired-object tests' string value, resolve probe and button (tests/gcgamecore)
// 418        the map-content fuzz target's relationship (tests/fuzz, tools/fuzzseeds)
// 427        the loader tests' gated string table (tests/gcgamecore)
// 8, 265, 277   the world queries' probe shape, derived static model and derived heightmap (tests/eengine)
// 383, 387, 397   the trail test material, a stranger in a flare's images, spare (tests/eengine)
// 326, 334   the redraw tests' material families (tests/eengine)
// 374        the screen-effect tests' sub-rectangle texture (tests/eengine)
// 347, 352   the physics actions' recording controller and its template (tests/gcgamecore, tests/fuzz)
// 280, 373   the entity actions fuzz target's entity controller and its template (tests/fuzz)
// 318, 336   the cinematic tests' event probe and channel value (tests/gcgamecore)
// 528        the value family's counting value (tests/gcgamecore)
// 451        the string-value tests' fixed text (tests/gcgamecore)
// 539        the values fuzz target's run action (tests/fuzz)
// 485, 488, 498   the action tests' counting l-value, countdown value and string l-value (tests/gcgamecore)
// 289, 294, 297   the entity tests' controller template, controller and factory (tests/gcgamecore)
// 434, 447   the interface tests' sprite widget (tests/gcgamecore), the dialogs fuzz target's widget
// (tests/fuzz) 749        the last valid id (registration edge case)

enum : int {
    TESTTYPE_ROOT = 614,
    TESTTYPE_MID,
    TESTTYPE_LEAF,
    TESTTYPE_SIBLING,
    TESTTYPE_NOCREATOR,
    TESTTYPE_CONFLICT,
    TESTTYPE_INHERIT_PARENT,
    TESTTYPE_INHERIT_PLAIN,
    TESTTYPE_INHERIT_FLAGS,
    TESTTYPE_RING_PARENT,
    TESTTYPE_RING_A,
    TESTTYPE_RING_B,
    TESTTYPE_RING_C,
    TESTTYPE_STATIC_INIT,
    TESTTYPE_CHAIN1,
    TESTTYPE_CHAIN2,
    TESTTYPE_CHAIN3,
    TESTTYPE_CHAIN4,
    TESTTYPE_CHAIN5,
    TESTTYPE_VALUE,
    TESTTYPE_OTHERVALUE,
    TESTTYPE_PROBE,
    TESTTYPE_UNREGISTERED = 647,       // never registered: lookups of an empty slot
    TESTTYPE_OBJECTS_FIRST = 654,      // ..669
    TESTTYPE_HANDLES_FIRST = 670,      // ..677
    TESTTYPE_ARRAYS_FIRST = 678,       // ..685
    TESTTYPE_STREAMS_FIRST = 686,      // ..693
    TESTTYPE_RECORDS_FIRST = 700,      // ..704
    TESTTYPE_CLASSHELPER_FIRST = 706,  // ..707
    TESTTYPE_NAV_FIRST = 708,          // ..709
    TESTTYPE_AUDIO_FIRST = 710,        // ..711
    TESTTYPE_STARTUP_FIRST = 712,      // ..719
    TESTTYPE_MATERIALS_FIRST = 730,    // ..731
    TESTTYPE_CONSTRAINTCONFIG = 732,
    TESTTYPE_MOTORCONFIG = 733,
    TESTTYPE_CONTROLLER = 699,
    TESTTYPE_CONTROLLERCONFIG = 735,
    TESTTYPE_FILTER = 734,             // a counting texture filter
    TESTTYPE_MODELMTLSETTINGS = 264,   // the model materials' test settings
    TESTTYPE_SPRITEMTL = 98,           // the sprite tests' material
    TESTTYPE_EFFECTS_FIRST = 348,      // ..351
    TESTTYPE_SCRIPTNODES_FIRST = 720,  // ..724
    TESTTYPE_GAMEDATA_FIRST = 726,     // ..729
    TESTTYPE_SCRIPTRUN_FIRST = 736,    // ..742
    TESTTYPE_GEOM_FIRST = 745,         // ..748
    TESTTYPE_MODELCONTROLLER = 299,
    TESTTYPE_MODELCONTROLLERTEMPLATE = 304,
    // The state-info probes, in the ids the table leaves free.
    TESTTYPE_PARAMPROBE = 198,
    TESTTYPE_DECLINE = 199,
    TESTTYPE_CHANGESTATE = 204,
    TESTTYPE_SENDAGAIN = 219,
    TESTTYPE_GROUPFACTORY = 698,
    TESTTYPE_TIMERPROBE = 375,
    TESTTYPE_PLAYERPROBE = 290,
    TESTTYPE_CINEMATICPROBE = 318,
    TESTTYPE_CINEMATICCHANNEL = 336,
    TESTTYPE_RELATIONSHIP = 376,
    TESTTYPE_STRINGCONST = 398,
    TESTTYPE_RESOLVEPROBE = 408,
    TESTTYPE_BUTTON = 416,
    TESTTYPE_STATICTEMPLATE = 380,
    TESTTYPE_OTHERTEMPLATE = 381,
    TESTTYPE_STATICGEOM = 382,
    TESTTYPE_FUZZRELATIONSHIP = 418,
    TESTTYPE_LOADERGATE = 427,
    TESTTYPE_QUERYPROBESHAPE = 8,
    TESTTYPE_DERIVEDSTATICMODEL = 265,
    TESTTYPE_DERIVEDHEIGHTMAP = 277,
    TESTTYPE_TRAILMTL = 383,
    TESTTYPE_FLARESTRANGER = 387,
    TESTTYPE_TRAILS_SPARE = 397,
    TESTTYPE_REDRAWMTL = 326,
    TESTTYPE_OTHERREDRAWMTL = 334,
    TESTTYPE_SUBRECTTEXTURE = 374,
    TESTTYPE_VALUECOUNTER = 528,
    TESTTYPE_STRINGTEXT = 451,
    TESTTYPE_ACTIONS_LVALUE = 485,
    TESTTYPE_ACTIONS_COUNTDOWN = 488,
    TESTTYPE_ACTIONS_STRINGLVALUE = 498,
    TESTTYPE_ENTITYCONTROLLERTEMPLATE = 289,
    TESTTYPE_ENTITYCONTROLLER = 294,
    TESTTYPE_ENTITYFACTORY = 297,
    TESTTYPE_UISPRITEWIDGET = 434,
    TESTTYPE_UIRECORDWIDGET = 447,
    TESTTYPE_LOBBYNAMETEXT = 622,
    TESTTYPE_UILISTSUBSCRIBER = 640,
    TESTTYPE_UILISTCELL = 641,
    TESTTYPE_RECORDINGPHYSICS = 347,
    TESTTYPE_RECORDINGPHYSICSTEMPLATE = 352,
    TESTTYPE_FUZZENTITYCONTROLLER = 280,
    TESTTYPE_FUZZENTITYCONTROLLERTEMPLATE = 373,
    TESTTYPE_LAST_VALID = 749,
};

#pragma once
// The sub-geometry fuzz target's input, shared with its seed writer. Byte 0 picks the class
// (modulo NUM_KINDS) in bits 0-3 and the entity passes before and after the replication read in
// bits 4-7; byte 1 is the count of replication bytes at the input's end; what lies between is a
// record input of fuzzinput.h (mode byte with the version, then the block's content), or, for
// FUZZ_SUBGEOM_ENTITYTEMPLATE, an entity template's object file behind its header, whose
// configurations the entity's slots get (the replication bytes then go to every slot in order).

#include <cstdint>

enum eFuzzSubGeomKind : uint8_t {
    FUZZ_SUBGEOM_GEOMCONFIG,
    FUZZ_SUBGEOM_MODELCONFIG,
    FUZZ_SUBGEOM_CURVECONFIG,
    FUZZ_SUBGEOM_TRAILCONFIG,
    FUZZ_SUBGEOM_PARTICLECONFIG,
    FUZZ_SUBGEOM_SHADOWCONFIG,
    // The controllers, in the order of their configurations above (from the model's on).
    FUZZ_SUBGEOM_MODELCONTROLLER,
    FUZZ_SUBGEOM_CURVECONTROLLER,
    FUZZ_SUBGEOM_TRAILCONTROLLER,
    FUZZ_SUBGEOM_PARTICLECONTROLLER,
    FUZZ_SUBGEOM_SHADOWCONTROLLER,
    FUZZ_SUBGEOM_CUSTOMANIMATION,
    FUZZ_SUBGEOM_ENTITYTEMPLATE,
    FUZZ_SUBGEOM_NUM_KINDS
};
// The configurations come first.
constexpr int FUZZ_SUBGEOM_CONFIG_KINDS = FUZZ_SUBGEOM_SHADOWCONFIG + 1;
constexpr int FUZZ_SUBGEOM_HEAD = 2;

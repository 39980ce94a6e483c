#pragma once
// Imports glTF 2.0 (binary or text) and OBJ files into the engine's object files, under a folder that the
// pack writer packs ("Meshes/<GUID>.msh", "Animations/<GUID>.anm"):
// - glTF: one dynamic mesh of the node hierarchy, skinned from the first to the last joint (in
//   depth-first order) with the file's inverse bind matrices; each primitive a skinned list in the
//   bucket of its material (at most 32 materials, fewer than 3,000 vertices a primitive), up to
//   four joints a vertex (the largest weights, renormalised; stored as bytes); and every animation
//   resampled at 30 frames a second.
// - OBJ: one static mesh of one level, a list per material.
// Needs the video layer started (the meshes' drawing data is read in as loading reads it) and the
// engine's start-up lists run.

#include <cstdint>
#include <string>
#include <vector>

#include "ccore/cguid.h"

class eMeshImporter {
public:
    struct Result {
        cGUID mesh;
        bool bDynamic = false;
        std::vector<cGUID> animations;
        // Nodes, skin vertices (or static vertices) and triangles written.
        int nNodes = 0;
        int nVerts = 0;
        int nTriangles = 0;
    };

    eMeshImporter() = delete;

    // Imports the file, grown by scale about its origin, into the folder; the objects' GUIDs start
    // with first (the mesh at (first, 1), the animations after it). False with the reason in error
    // when the file does not read or does not fit the engine's limits (a model beyond the packed
    // positions' range is told the scale that would fit), and then nothing is written (every check
    // comes before the first file).
    static bool Import(const std::string& path, const std::string& folder, uint32_t first, Result* result,
                       std::string* error, float scale = 1.0f);
};

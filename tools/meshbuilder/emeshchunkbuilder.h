#pragma once
// Writes the drawing data of meshes and the colour streams of models as the platform chunks their
// readers take, from plain lists in model units: static meshes (lists or strips, both vertex forms
// filled), dynamic meshes (32 buckets of skinned lists with one- to four-bone vertices, rigid lists
// on nodes and morph targets) and colour chunks. Attach writes a chunk to a file and reads it into
// the object, as loading does.

#include <cstdint>
#include <functional>
#include <vector>

#include "eengine/emodels/emesh_pc.h"
#include "mmath/mvector3.h"

class cFile;
class eDynamicMesh;
class eStaticMesh;

class eMeshChunkBuilder {
public:
    struct StaticList {
        std::vector<eFloatVertex> verts;
        // Into verts: three per triangle, or the strip's indices.
        std::vector<uint16_t> indices;
        uint16_t nMaterial = 0;
        // Ends its node's run.
        bool bRunEnd = true;
    };
    struct Static {
        bool bStrips = false;
        std::vector<StaticList> lists;
    };

    struct SkinVertex {
        mVector3 position = mVector3::Zero();
        mVector3 normal = mVector3::UnitZ();
        float u = 0.0f, v = 0.0f;
        int nBones = 1;
        uint8_t bones[4] = {0, 0, 0, 0};
        // The first three are stored (as bytes); a four-bone vertex derives its fourth.
        float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct SkinList {
        std::vector<SkinVertex> verts;
        // Into verts.
        std::vector<uint16_t> indices;
    };
    struct RigidList {
        std::vector<eFloatVertex> verts;
        std::vector<uint16_t> indices;
        uint16_t nNode = 0;
    };
    struct MorphDelta {
        // Into the bucket's first skinned list's verts, as given (before grouping).
        uint16_t nVertex = 0;
        int16_t d[3] = {0, 0, 0};
    };
    struct MorphTarget {
        float fScale = 1.0f;
        std::vector<MorphDelta> deltas;
    };
    struct Bucket {
        std::vector<SkinList> skinned;
        std::vector<RigidList> rigid;
        std::vector<MorphTarget> morphs;
    };
    struct Dynamic {
        bool bStrips = false;
        Bucket buckets[eDynamicMeshPCData::NUM_BUCKETS];
    };

    eMeshChunkBuilder() = delete;

    // The chunk in the version (2 to 4; a version-3 chunk gets extra trailing bytes).
    static void WriteStatic(cFile& file, const Static& chunk, uint32_t version = 4);
    // positionScale: position units per model unit (the mesh's).
    static void WriteDynamic(cFile& file, const Dynamic& chunk, float positionScale);
    static void WriteColors(cFile& file, const std::vector<uint32_t>& colors, uint32_t version = 1);
    // A chunk without data.
    static void WriteEmpty(cFile& file, uint32_t version);

    // The skinned list's vertices in the order the mesh keeps them: one-bone vertices grouped in
    // runs by bone, then two-, three- and four-bone ones; order[i] is the given index of stored i.
    static std::vector<int> GroupOrder(const SkinList& list);
    // One vertex as the mesh stores it (a run's start also needs SetRunLength).
    static eSkinVertex PackSkin(const SkinVertex& v, float positionScale);

    // The chunk written to path, then read into the object. False when the file could not be made.
    static bool Attach(eStaticMesh& mesh, const Static& chunk, const char* path, uint32_t version = 4);
    static bool Attach(eDynamicMesh& mesh, const Dynamic& chunk, const char* path);
    // The colour chunk read into a static or dynamic model; what its PlatformRead answers.
    template <class Model>
    static bool AttachColors(Model& model, const std::vector<uint32_t>& colors, const char* path,
                             uint32_t version = 1) {
        bool read = false;
        const bool made = Through(
            path, [&](cFile& file) { WriteColors(file, colors, version); },
            [&](cFile& file) { read = model.PlatformRead(file, nullptr); });
        return made && read;
    }

    // Writes a file with write, then opens it and hands it to read.
    static bool Through(const char* path, const std::function<void(cFile&)>& write,
                        const std::function<void(cFile&)>& read);
};

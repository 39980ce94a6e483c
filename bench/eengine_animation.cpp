// Animation sampling: eAnimation::Sample of four 60-node, 300-frame looping animations blended at
// weights 1, 0.7, 0.5 and 0.3, at 10,000 times, beside a direct decode of the same 16-bit keys with
// GLM (glm::slerp, glm::mix) writing the same poses: a floor, since it knows the layout and skips
// the flags, tables and masks. The poses of the two are compared before timing. Also the read of a
// 60-node dynamic mesh with 40 colliders and a 2,002-vertex shadow mesh from an object file, beside
// a memcpy of its bytes (floor).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "benchscratch.h"
#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "emeshbuilder.h"

namespace {

constexpr int NODES = 60, FRAMES = 300, TIMES = 10000, FRAME_TICKS = 20;
// The first weight is 1 so that each time starts from a fresh pose: the buffers are not cleared
// between times, and the later weights blend over what is there.
constexpr float WEIGHTS[4] = {1.0f, 0.7f, 0.5f, 0.3f};

struct cScene {
    cStaticMemPool m_pool{"BenchAnimation", 0x2000000, 0};
    eAnimation* m_animations[4] = {};
    std::vector<cTime> m_times;

    cScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        // The fixed seed repeats the same animations and times on each run.
        std::mt19937 random(102);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (eAnimation*& animation : m_animations) {
            eAnimationBuilder builder(NODES, FRAMES, cTime(FRAME_TICKS));
            for (int n = 0; n < NODES; ++n) {
                // Adding 2 keeps z between 1 and 3, so the axis can't be near zero length when it
                // is normalised.
                mVector3 axis(u(random), u(random), u(random) + 2.0f);
                axis.Normalize();
                // scale stays within 0.001 of zero, so the size at frame 299 lies between about
                // 0.7 and 1.3 and never reaches zero.
                const float rate = 0.05f * (1.0f + u(random)), scale = 0.001f * u(random);
                const mVector3 velocity(u(random) * 0.002f, u(random) * 0.002f, u(random) * 0.002f);
                for (int f = 0; f < FRAMES; ++f) {
                    eNodePose pose;
                    pose.rotation.SetAxisAngle(axis, rate * float(f * FRAME_TICKS));
                    pose.translation.SetScaled(velocity, float(f * FRAME_TICKS));
                    const float s = 1.0f + scale * float(f);
                    pose.scale = mVector3(s, s, s);
                    builder.SetPose(f, n, pose);
                }
            }
            animation = builder.Build(&m_pool);
        }
        // An animation spans 299 x 20 = 5,980 ticks; times go up to 17,940, three lengths, so most
        // of them have to wrap.
        std::uniform_int_distribution<int> ticks(0, 3 * (FRAMES - 1) * FRAME_TICKS);
        for (int i = 0; i < TIMES; ++i) m_times.push_back(cTime(ticks(random)));
    }
    // The body runs before m_pool is destroyed, so the animations go while the pool they were
    // built with still exists.
    ~cScene() {
        for (eAnimation* animation : m_animations) delete animation;
    }
};

// Built on first use, which also runs the start-up lists; anything needing the engine goes through
// here.
cScene& Scene() {
    static cScene s_scene;
    return s_scene;
}

struct cGlmPose {
    glm::quat rotation;
    glm::vec3 translation, scale;
};

// The key holds x, y, z, w as 16-bit integers; glm::quat takes w first, hence index 3 leading.
glm::quat Rotation(const eAnimation& a, int key) {
    const int16_t* v = a.m_rotationKeys[key].v;
    const float k = eAnimation::ROTATION_UNIT;
    return glm::quat(v[3] * k, v[0] * k, v[1] * k, v[2] * k);
}

glm::vec3 Vector(const eAnimation::VectorKey& key, float unit) {
    return glm::vec3(key.v[0] * unit, key.v[1] * unit, key.v[2] * unit);
}

// The same keys decoded straight: every node stores nFrames keys of each channel.
void GlmSample(const eAnimation& a, cTime time, float weight, cGlmPose* poses) {
    // The engine picks the two frames and the fraction between them, wrapping included, so this
    // function only decodes and blends.
    const eAnimation::Keys keys = a.GetKeys(time);
    for (int n = 0; n < a.GetNumNodes(); ++n) {
        // Keys are grouped by node: with 300 frames, node 2 starts at 600 and its frame 5 is key
        // 605.
        const int base = n * a.GetNumFrames();
        const glm::quat q = glm::slerp(Rotation(a, base + keys.nA), Rotation(a, base + keys.nB), keys.fT);
        const glm::vec3 t =
            glm::mix(Vector(a.m_translationKeys[base + keys.nA], a.m_fTranslationScale),
                     Vector(a.m_translationKeys[base + keys.nB], a.m_fTranslationScale), keys.fT);
        const glm::vec3 s = glm::mix(Vector(a.m_scaleKeys[base + keys.nA], a.m_fScaleScale),
                                     Vector(a.m_scaleKeys[base + keys.nB], a.m_fScaleScale), keys.fT);
        cGlmPose& p = poses[n];
        // Weight 1 overwrites the pose without reading it, so the caller's buffer may start
        // uninitialised. Any other weight moves the existing pose towards the new one: a
        // translation of 10 blended with 20 at 0.7 gives 17.
        if (weight == 1.0f) {
            p = {q, t, s};
        } else {
            p.rotation = glm::slerp(p.rotation, q, weight);
            p.translation = glm::mix(p.translation, t, weight);
            p.scale = glm::mix(p.scale, s, weight);
        }
    }
}

// One animation at weight 1: both ways give the same pose within 1e-4.
bool PosesAgree() {
    cScene& scene = Scene();
    eNodePose engine[NODES];
    cGlmPose floor[NODES];
    for (int i = 0; i < 100; ++i) {
        scene.m_animations[0]->Sample(scene.m_times[size_t(i)], 1.0f, engine, NODES, nullptr, false);
        GlmSample(*scene.m_animations[0], scene.m_times[size_t(i)], 1.0f, floor);
        for (int n = 0; n < NODES; ++n) {
            // q and -q are the same rotation, so the sign of the dot product is dropped. A dot of
            // 0.9999 means rotations about 1.6 degrees apart.
            const float d = std::fabs(
                engine[n].rotation.x * floor[n].rotation.x + engine[n].rotation.y * floor[n].rotation.y +
                engine[n].rotation.z * floor[n].rotation.z + engine[n].rotation.w * floor[n].rotation.w);
            if (d < 1.0f - 1e-4f || std::fabs(engine[n].translation.x - floor[n].translation.x) > 1e-4f ||
                std::fabs(engine[n].scale.y - floor[n].scale.y) > 1e-4f)
                return false;
        }
    }
    return true;
}

void AnimationSample(benchmark::State& state) {
    cScene& scene = Scene();
    // An error set before the loop makes the benchmark run no iterations, so differing poses are
    // never timed.
    if (!PosesAgree()) state.SkipWithError("engine and GLM poses differ");
    std::vector<eNodePose> poses(NODES);
    for (auto _ : state) {
        // One iteration makes 40,000 Sample calls; an item is one time with its four animations
        // blended, in the floor as well.
        for (const cTime& t : scene.m_times)
            for (int a = 0; a < 4; ++a)
                scene.m_animations[a]->Sample(t, WEIGHTS[a], poses.data(), NODES, nullptr, false);
        // Without these two the compiler could drop the writes to a buffer nobody reads.
        benchmark::DoNotOptimize(poses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TIMES);
}
BENCHMARK(AnimationSample)->Unit(benchmark::kMillisecond);

void GlmDecodeFloor(benchmark::State& state) {
    cScene& scene = Scene();
    std::vector<cGlmPose> poses(NODES);
    for (auto _ : state) {
        for (const cTime& t : scene.m_times)
            for (int a = 0; a < 4; ++a) GlmSample(*scene.m_animations[a], t, WEIGHTS[a], poses.data());
        benchmark::DoNotOptimize(poses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TIMES);
}
BENCHMARK(GlmDecodeFloor)->Unit(benchmark::kMillisecond);

// A 60-node mesh with 40 colliders and a closed 2,002-vertex shadow sphere, written once.
struct cMeshFile {
    // Members are initialised in declaration order, and path calls scratch, so scratch must stay
    // above it.
    cBenchScratch scratch{"animation"};
    std::string path = scratch.File("mesh.obj");
    std::vector<uint8_t> bytes;

    cMeshFile() {
        cScene& scene = Scene();
        eMeshBuilder builder;
        for (int i = 0; i < NODES; ++i) {
            mMatrix4 local = mMatrix4::Identity();
            local.m_pos.Set(0.1f, 0.0f, 0.05f * float(i % 7), 1.0f);
            // Each node's parent is the one before it, giving a single chain 60 deep; node 0 gets
            // -1, no parent.
            builder.AddNode(i - 1, local, "Node");
        }
        builder.SetSkin(0, NODES);
        for (int i = 0; i < 40; ++i) {
            // Odd indices get spheres and even ones boxes, twenty of each.
            if (i % 2) {
                auto* sphere = static_cast<eSphereShape*>(cNewObject<eSphereShape>(&scene.m_pool, nullptr));
                sphere->SetRadius(0.1f);
                builder.AddCollider(sphere, i, "Ball", mMatrix4::Identity());
            } else {
                auto* box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&scene.m_pool, nullptr));
                box->SetHalfExtents(mVector3(0.1f, 0.1f, 0.2f));
                builder.AddCollider(box, i, "Box", mMatrix4::Identity());
            }
        }
        // 50 rings of 40 plus two poles make 2,002 vertices, and the triangles come to 40 + 49 x
        // 80 + 40 = 4,000.
        const int slices = 40, rings = 50;
        std::vector<eMeshBuilder::ShadowVertex> verts;
        auto add = [&](float theta, float phi) {
            eMeshBuilder::ShadowVertex v;
            v.position =
                mVector3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            // The size is read before the push, so it is this vertex's own index: vertex 61 goes
            // to matrix 1.
            v.matrixA = int(verts.size()) % NODES;
            verts.push_back(v);
        };
        add(0.0f, 0.0f);
        // Dividing by rings + 1 keeps the rings off the poles: r runs from 1/51 to 50/51 of the
        // half turn.
        for (int r = 1; r <= rings; ++r)
            for (int s = 0; s < slices; ++s)
                add(3.14159265f * float(r) / float(rings + 1), 6.2831853f * float(s) / slices);
        add(3.14159265f, 0.0f);
        std::vector<int> indices;
        // Index 0 is the top pole, hence the 1. The modulo joins the last slice to the first:
        // ring(1, 40) is vertex 1 again, so the seam needs no doubled vertices.
        auto ring = [&](int r, int s) { return 1 + (r - 1) * slices + (s % slices); };
        for (int s = 0; s < slices; ++s) indices.insert(indices.end(), {0, ring(1, s), ring(1, s + 1)});
        for (int r = 1; r < rings; ++r)
            for (int s = 0; s < slices; ++s)
                indices.insert(indices.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s),
                                               ring(r + 1, s + 1), ring(r, s + 1)});
        const int last = int(verts.size()) - 1;
        // The ring vertices come in the opposite order to the top fan's, so that the winding stays
        // the same all round and each shared edge is run once each way.
        for (int s = 0; s < slices; ++s)
            indices.insert(indices.end(), {last, ring(rings, s + 1), ring(rings, s)});
        if (!builder.SetShadow(verts, indices, 0)) std::abort();
        eDynamicMesh* mesh = builder.BuildDynamic(&scene.m_pool);
        cFile file;
        if (!file.Create(path.c_str())) std::abort();
        mesh->Write(file);
        // Closed before the file is opened again below, so that its whole content can be read
        // back.
        file.Close();
        delete mesh;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // c is an int so that a 0xFF byte is not taken for EOF.
            for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
    }
};

cMeshFile& MeshFile() {
    static cMeshFile s_file;
    return s_file;
}

void DynamicMeshRead(benchmark::State& state) {
    cMeshFile& mesh = MeshFile();
    cStaticMemPool pool("BenchMeshRead", 0x400000, 0);
    // One mesh object is read into again and again, so iterations after the first replace data
    // already loaded.
    auto* read = static_cast<eDynamicMesh*>(cNewObject<eDynamicMesh>(&pool, nullptr));
    for (auto _ : state) {
        // Opening and closing are inside the loop and count towards the time.
        cFile file;
        if (!file.Open(mesh.path.c_str()) || !read->Read(file, &pool))
            state.SkipWithError("mesh read failed");
        file.Close();
        benchmark::DoNotOptimize(read->GetShadowData());
    }
    // The mesh must go before pool, which is destroyed when the function returns.
    delete read;
    state.SetBytesProcessed(state.iterations() * int64_t(mesh.bytes.size()));
}
BENCHMARK(DynamicMeshRead)->Unit(benchmark::kMicrosecond);

void DynamicMeshMemcpyFloor(benchmark::State& state) {
    cMeshFile& mesh = MeshFile();
    // Allocated outside the loop, so only the copy is timed; counting the same bytes as the mesh
    // read makes the two rates comparable.
    std::vector<uint8_t> copy(mesh.bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), mesh.bytes.data(), mesh.bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(mesh.bytes.size()));
}
BENCHMARK(DynamicMeshMemcpyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

// The game camera's frame: five cameras, each with six fixed-point states blending into one another,
// updated as the map updates them (the look filters, the blends with their unwrapped angle turns, the
// lens and fog filters, the pose handed to the view). Beside it, the same per-state work written
// with GLM: the position mix, the wrapped heading, pitch and roll lerp and glm::yawPitchRoll for the
// matrix of each state (a floor: no filters, no view).
//
// The chase: one camera chasing a target round a loop through a room of 2,000 static boxes (one
// static model's mesh shape, 24,000 one-sided triangles facing out), one update a frame with its
// obstacle, ideal-place and advance sweeps. Beside it Bullet's convexSweepTest with a btSphereShape
// of the camera's clip radius over the same triangles (a btBvhTriangleMeshShape), three sweeps a
// frame from the same places: target to the camera's last place, target to the ideal place behind
// it, and the last place to the new one, taken from a run of ours before timing.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eworld/edynamicgeom.h"
#include "emeshshapebuilder.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "staticmeshscene.h"

namespace {

constexpr int CAMERAS = 5;
constexpr int STATES = gcCamera::MAX_STATES;
// Long enough that no blend ends while the benchmark runs.
constexpr int32_t BLEND = 1 << 30;

std::vector<std::unique_ptr<gcCamera>> MakeCameras() {
    std::vector<std::unique_ptr<gcCamera>> cameras;
    for (int c = 0; c < CAMERAS; ++c) {
        auto camera = std::make_unique<gcCamera>();
        camera->Update(cTime(1));
        for (int s = 1; s < STATES; ++s) {
            camera->LookFromPoint(cTime(BLEND), mVector3(float(s), float(c), 2.0f),
                                  mVector3(float(s * 50 - 150), float(s * 10 - 30), float(s)));
            camera->Update(cTime(400));
        }
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

void BM_CameraUpdate(benchmark::State& state) {
    auto cameras = MakeCameras();
    for (auto _ : state) {
        for (auto& camera : cameras) camera->Update(cTime(20));
        benchmark::DoNotOptimize(cameras[0]->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * CAMERAS * STATES);
}
BENCHMARK(BM_CameraUpdate);

float Wrap(float a) {
    a = std::fmod(a, 360.0f);
    return a > 180.0f ? a - 360.0f : a < -180.0f ? a + 360.0f : a;
}

void BM_CameraUpdateGlm(benchmark::State& state) {
    struct tState {
        glm::vec3 position, angles;
        float t;
    };
    std::array<std::array<tState, STATES>, CAMERAS> stacks;
    for (int c = 0; c < CAMERAS; ++c)
        for (int s = 0; s < STATES; ++s)
            stacks[c][s] = {glm::vec3(float(s), float(c), 2.0f),
                            glm::vec3(float(s * 50 - 150), float(s * 10 - 30), float(s)), 0.001f * float(s)};
    std::array<glm::mat4, CAMERAS> poses;
    for (auto _ : state) {
        for (int c = 0; c < CAMERAS; ++c) {
            glm::vec3 position = stacks[c][0].position, angles = stacks[c][0].angles;
            for (int s = 0; s < STATES; ++s) {
                const tState& upper = stacks[c][s];
                const float t = upper.t;
                position = glm::mix(position, upper.position, t);
                for (int k = 0; k < 3; ++k)
                    angles[k] = Wrap(angles[k] + Wrap(upper.angles[k] - angles[k]) * t);
                poses[c] =
                    glm::yawPitchRoll(glm::radians(angles.x), glm::radians(angles.y), glm::radians(angles.z));
                poses[c][3] = glm::vec4(position, 1.0f);
            }
        }
        benchmark::DoNotOptimize(poses);
    }
    state.SetItemsProcessed(state.iterations() * CAMERAS * STATES);
}
BENCHMARK(BM_CameraUpdateGlm);

// -- The chase ------------------------------------------------------------------------------------

constexpr int BOX_COLUMNS = 50;
constexpr int BOX_ROWS = 40;
constexpr float BOX_SPACING = 2.0f;
constexpr int PATH_STEPS = 240;
constexpr float PATH_RADIUS = 10.0f;
constexpr int FRAME_TICKS = 20;

cStaticMemPool& ChasePool() {
    static cStaticMemPool s_pool("BenchCamera", 0x4000000, 0);
    return s_pool;
}

// The chased target's geometry: placed, never drawn.
class BenchGeom : public eDynamicGeom {
public:
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
    void Update(float) override {}
    void CopyFrom(const cBase*) override {}
};

struct Sweep {
    mVector3 from, to;
};

struct ChaseScene {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> indices;     // three a triangle, counter-clockwise seen from outside
    std::unique_ptr<BenchStaticMeshScene> statics;
    BenchGeom geom;
    gcEntity entity;
    std::unique_ptr<gcCamera> camera;
    std::vector<mVector3> path;
    std::vector<Sweep> sweeps;  // three a frame of the path
    float radius = 0.0f;
    int frame = 0;

    ChaseScene() {
        RegisterStaticMeshTypes();
        eMeshShapeBuilder builder;
        for (int j = 0; j < BOX_ROWS; ++j)
            for (int i = 0; i < BOX_COLUMNS; ++i) {
                const float x = (float(i) - BOX_COLUMNS / 2) * BOX_SPACING,
                            y = (float(j) - BOX_ROWS / 2) * BOX_SPACING;
                AddBox(builder, mVector3(x, y, 0.0f),
                       mVector3(x + 0.8f, y + 0.8f, 1.0f + float((i + j) % 3)));
            }
        statics = std::make_unique<BenchStaticMeshScene>(ChasePool(), builder.Build(&ChasePool()),
                                                         mBox(mVector3(-60, -60, -5), mVector3(60, 60, 30)),
                                                         0xBE5C0000);

        // A loop through the boxes, between their rows at a box's height.
        for (int k = 0; k < PATH_STEPS; ++k) {
            const float a = 6.2831853f * float(k) / float(PATH_STEPS);
            path.push_back(
                mVector3(1.4f + PATH_RADIUS * std::cos(a), 1.4f + PATH_RADIUS * std::sin(a), 1.5f));
        }
        entity.SetGUID(cGUID(0xBE5C2000, 1));
        cManager::Add(&entity);
        entity.SetGeom(&geom);
        Place(0);
        camera = std::make_unique<gcCamera>();
        camera->GetView().SetWorld(&statics->World(), nullptr);
        camera->ChaseEntity(cTime(0), &entity);
        // Two loops to settle, then one to record where the sweeps go.
        for (int k = 0; k < 2 * PATH_STEPS; ++k) Step();
        const gcCameraState& state = camera->GetCurrentState();
        radius = camera->GetClipRadius(state.m_target.m_fMinRadius);
        for (int k = 0; k < PATH_STEPS; ++k) {
            const mVector3 previous = state.m_vBasePosition;
            Step();
            const mVector3 point = state.m_target.m_vLastTarget;
            mVector3 back;
            back.Sub(previous, point);
            back.Normalize();
            mVector3 ideal;
            ideal.SetAddScaled(point, back, state.m_target.m_fDesiredDistance);
            sweeps.push_back({point, previous});
            sweeps.push_back({point, ideal});
            sweeps.push_back({previous, state.m_vBasePosition});
        }
    }
    ~ChaseScene() { camera->GetView().ForgetRoom(); }
    void Place(int k) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = path[size_t(k % PATH_STEPS)];
        geom.SetLocalToWorld(m);
    }
    // The target takes its next place on the loop and the camera one frame.
    void Step() {
        Place(++frame);
        camera->Update(cTime(FRAME_TICKS));
    }

    // One face of a box, its corners turned to face out along the normal.
    void AddFace(eMeshShapeBuilder& builder, mVector3 c[4], const mVector3& outward) {
        mVector3 e1, e2, n;
        e1.Sub(c[1], c[0]);
        e2.Sub(c[2], c[0]);
        n.Cross(e1, e2);
        if (n.Dot(outward) < 0.0f) std::swap(c[1], c[3]);
        int v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = builder.AddVertex(c[i]);
            vertices.insert(vertices.end(), {c[i].x, c[i].y, c[i].z});
        }
        builder.AddTriangle(v[0], v[1], v[2], 0);
        builder.AddTriangle(v[0], v[2], v[3], 0);
        for (int i : {v[0], v[1], v[2], v[0], v[2], v[3]}) indices.push_back(i);
    }
    void AddBox(eMeshShapeBuilder& builder, const mVector3& lo, const mVector3& hi) {
        auto at = [&](int bits) {
            return mVector3(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z);
        };
        // Each face: its four corners in turn, and its outward axis.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        const mVector3 normals[6] = {mVector3(-1, 0, 0), mVector3(1, 0, 0),  mVector3(0, -1, 0),
                                     mVector3(0, 1, 0),  mVector3(0, 0, -1), mVector3(0, 0, 1)};
        for (int f = 0; f < 6; ++f) {
            mVector3 c[4] = {at(faces[f][0]), at(faces[f][1]), at(faces[f][2]), at(faces[f][3])};
            AddFace(builder, c, normals[f]);
        }
    }
};

ChaseScene& GetChase() {
    static ChaseScene s_scene;
    return s_scene;
}

void BM_CameraChase(benchmark::State& state) {
    ChaseScene& scene = GetChase();
    for (auto _ : state) {
        scene.Step();
        benchmark::DoNotOptimize(scene.camera->GetPosition());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraChase);

#if defined(KG_BENCH_BULLET)
struct BulletChase {
    BenchBulletMesh mesh{GetChase().vertices, GetChase().indices};
    btSphereShape sphere{GetChase().radius};
};

void BM_BulletChaseSweeps(benchmark::State& state) {
    ChaseScene& scene = GetChase();
    static BulletChase s_bullet;
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i, next = (next + 1) % scene.sweeps.size())
            hits += s_bullet.mesh.SweepFraction(s_bullet.sphere, scene.sweeps[next].from,
                                                scene.sweeps[next].to) < 1.0f;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/sweep"] = double(hits) / double(state.iterations() * 3);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletChaseSweeps);
#endif

}  // namespace

// The game camera's frame: five cameras, each with six fixed-point states blending into one another,
// updated as the map updates them (the look filters, the blends with their unwrapped angle turns, the
// lens and fog filters, the pose handed to the view). Beside it, the same per-state work written
// with GLM: the position mix, the wrapped heading, pitch and roll lerp and glm::yawPitchRoll for the
// matrix of each state (a floor: no filters, no view). The chase mode's sweeps wait for the sphere
// casts, so its row is not here yet.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "gcgamecore/gccamera.h"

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

}  // namespace

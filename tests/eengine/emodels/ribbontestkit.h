#pragma once
// Test helpers for trails, curves and wakes: the effect fixture with geoms made from templates in
// its pool, one cull and draw through a camera with the vertices it wrote, the cubic B-spline of
// the weights written out, and an FNV-1a 64 hash.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeomtemplate.h"
#include "effecttestkit.h"

namespace cRibbonTestKit {

inline uint64_t Fnv(uint64_t h, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}
inline uint64_t HashVector(uint64_t h, const mVector3& v) {
    const float xyz[3] = {v.x, v.y, v.z};
    return Fnv(h, xyz, sizeof(xyz));
}
constexpr uint64_t FNV_BASIS = 0xCBF29CE484222325ull;

// The weights of the uniform cubic B-spline at t applied to points i - 2 .. i + 1, clamped to the row.
inline mVector3 Spline(const std::vector<mVector3>& points, int i, double t) {
    const double w[4] = {(1 - t) * (1 - t) * (1 - t) / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                         (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
    double x = 0, y = 0, z = 0;
    const int n = static_cast<int>(points.size());
    for (int k = 0; k < 4; ++k) {
        int index = i - 2 + k;
        index = index < 0 ? 0 : index > n - 1 ? n - 1 : index;
        x += w[k] * points[index].x;
        y += w[k] * points[index].y;
        z += w[k] * points[index].z;
    }
    return mVector3(float(x), float(y), float(z));
}

inline mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z);
    return m;
}

inline mVector3 Position(const SpriteVertex& v) { return mVector3(v.x, v.y, v.z); }
inline int Alpha(const SpriteVertex& v) { return int(v.color >> 24); }

}  // namespace cRibbonTestKit

class cRibbonTest : public cEffectTest {
protected:
    void SetUp() override {
        cEffectTest::SetUp();
        if (HasFatalFailure()) return;
        cRandSetState(67, 0);
        m_material = TrailMaterial();
    }
    void TearDown() override {
        m_geoms.clear();
        m_bins.reset();
        cEffectTest::TearDown();
    }
    // The template's geom, initialised, at the place.
    template <class G>
    G* Geom(eGeomTemplate* settings, const mMatrix4& at = mMatrix4::Identity()) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_effectPool, nullptr, settings, &slot);
        auto* geom = static_cast<G*>(slot);
        EXPECT_NE(geom, nullptr);
        if (!geom) return nullptr;
        m_geoms.emplace_back(geom);
        geom->SetLocalToWorld(at);
        return geom;
    }
    // The entries of one cull of the geom through the camera.
    int Cull(eGeom* geom, eCamera& camera) {
        m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        geom->Cull(++m_nStamp, &camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        return m_bins->GetCount();
    }
    // The vertices of one cull and draw of the geom; none when it was not culled in.
    std::vector<SpriteVertex> Drawn(eGeom* geom, eCamera& camera) {
        if (Cull(geom, camera) != 1) return {};
        const int32_t mark = StreamMark();
        m_bins->GetEntry(0).m_pMaterial->Select(&camera, nullptr);
        geom->Draw(m_bins->GetEntry(0));
        return WrittenSince(mark);
    }

    struct Deleter {
        void operator()(eGeom* g) const { delete g; }
    };
    std::vector<std::unique_ptr<eGeom, Deleter>> m_geoms;
    cStaticMemPool m_effectPool{"RibbonTest", 0x400000, 0};
    std::unique_ptr<eCameraBins> m_bins;
    int m_nStamp = 0;
    TestTrailMtl* m_material = nullptr;
    eCamera m_camera;
};

#pragma once
// The heightmap benchmarks' terrain: 64 x 64 tiles of 257 x 257 smooth heights one unit apart, the
// grid centred on the origin, as one of our heightmap templates and, with Bullet, as a
// btHeightfieldTerrainShape over the same samples with the same diagonals.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "ccore/cmempool.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "emeshbuilder.h"

#if defined(KG_BENCH_BULLET)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#pragma GCC diagnostic pop
#endif

class BenchTerrain {
public:
    static constexpr int TILES = 64;
    static constexpr int SIDE = 4 * TILES + 1;

    BenchTerrain() : m_samples(size_t(SIDE) * SIDE) {
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                const float h = 6.0f * std::sin(float(x) * 0.07f) * std::cos(float(y) * 0.05f) +
                                1.5f * std::sin(float(x + 2 * y) * 0.31f);
                m_samples[size_t(y) * SIDE + size_t(x)] = h;
                m_fMaxAbs = std::max(m_fMaxAbs, std::fabs(h));
            }
    }

    // The height of the sample at x, y (the grid's own frame, samples at whole numbers).
    float At(float x, float y) const {
        return m_samples[size_t(int(std::lround(y)) + SIDE / 2) * SIDE +
                         size_t(int(std::lround(x)) + SIDE / 2)];
    }
    // No height is further from 0.
    float MaxAbs() const { return m_fMaxAbs; }

    // A template of the heights in the pool (its shape made; register it and make the shape again so
    // that the shape names it).
    eHeightmapTemplate* BuildTemplate(cMemPool* pool) const {
        return eMeshBuilder::BuildHeightmap(pool, TILES, 1.0f, [this](float x, float y) { return At(x, y); });
    }

#if defined(KG_BENCH_BULLET)
    // The same samples, z up. A symmetric height range keeps Bullet's centred local origin at z = 0,
    // as ours; flipped quad edges give our diagonals.
    std::unique_ptr<btHeightfieldTerrainShape> BuildBulletShape() const {
        auto shape = std::make_unique<btHeightfieldTerrainShape>(SIDE, SIDE, m_samples.data(), btScalar(1.0),
                                                                 -m_fMaxAbs, m_fMaxAbs, 2, PHY_FLOAT, true);
        shape->buildAccelerator();
        return shape;
    }
#endif

private:
    std::vector<float> m_samples;  // SIDE x SIDE, row y then column x, x from -128 to 128
    float m_fMaxAbs = 0.0f;
};

#if defined(KG_BENCH_BULLET)
// Bullet's height-field triangles wind with their normals down, against ours, so its back-face
// filter drops every hit from above. Without flags the normal it reports is turned to face the ray's
// start: a hit from above (our front face) has it pointing up, z being up in the terrain's frame.
inline bool BulletTerrainHitFromAbove(const btVector3& normalFacingStart) {
    return normalFacingStart.z() > 0;
}
#endif

// Ogre's skinning behind the plain interface of skinning_ogre.h.
#include "eengine/skinning_ogre.h"

#include <OGRE/OgreMatrix4.h>
#include <OGRE/OgreOptimisedUtil.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The SIMD implementation wants each matrix 16-byte aligned.
struct alignas(16) AlignedAffine {
    Ogre::Affine3 m;
};

struct Palette {
    std::vector<AlignedAffine> matrices;
    std::vector<const Ogre::Affine3*> pointers;
};

Palette& ThePalette() {
    static Palette s_palette;
    return s_palette;
}

}  // namespace

void OgreSkinningSetUp(const float (*rows)[4][3], int count) {
    Palette& p = ThePalette();
    p.matrices.resize(size_t(count));
    p.pointers.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const float(&m)[4][3] = rows[i];
        // Ours: p' = p x M (row 3 the translation); Ogre's: p' = M x p (column 3).
        p.matrices[size_t(i)].m = Ogre::Affine3(m[0][0], m[1][0], m[2][0], m[3][0], m[0][1], m[1][1], m[2][1],
                                                m[3][1], m[0][2], m[1][2], m[2][2], m[3][2]);
        p.pointers[size_t(i)] = &p.matrices[size_t(i)].m;
    }
}

void OgreSkin(const cOgreSkinRun& run) {
    Ogre::OptimisedUtil::getImplementation()->softwareVertexSkinning(
        run.positions, run.outPositions, run.normals, run.outNormals, run.weights, run.bones,
        ThePalette().pointers.data(), 24, 24, 24, 24, run.weightsPerVertex * sizeof(float),
        run.weightsPerVertex, run.weightsPerVertex, run.count);
}

bool OgreSkinningIsSimd() {
    const char* name = typeid(*Ogre::OptimisedUtil::getImplementation()).name();
    return std::string(name).find("SSE") != std::string::npos;
}

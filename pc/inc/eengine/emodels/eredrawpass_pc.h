#pragma once
// What the light, projector and shadow redraws share: their redraw materials as pointers, the
// projection they leave for the projected materials, and the cull and draw of the geometry in their
// box into a draw list from the nesting storage. Main thread only, inside a list's Draw.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"

class eCamera;
class eMaterial;
class eWorld;
class mFrustum;
class mMatrix44;
class mVector3;

class eRedrawPass {
public:
    // Redraw materials a template may list; more are reported and left out.
    static constexpr int MAX_MATERIALS = 16;

    eRedrawPass() = delete;

    // The live materials of the handles, in order, into out; their count.
    static int ResolveMaterials(const cArray<cHandleT<eMaterial>>& handles, eMaterial* out[MAX_MATERIALS]);
    // Shader path: c14-c17 = the matrix transposed, and SetProjectionState(worldFrustum, fadeStart,
    // fadeEnd). Fixed path: the TEXTURE1 transform = the matrix, stage 1 projecting camera-space
    // positions with three coordinates.
    static void LoadProjection(const mMatrix44& matrix, const mFrustum& worldFrustum, float fadeStart,
                               float fadeEnd);
    // With a world and at least one material: the world culled into a list of the mask with the
    // materials as overrides, then drawn sorted. Nothing otherwise.
    static void CullAndDraw(eWorld* world, uint32_t binMask, eCamera* camera, const mFrustum& frustum,
                            const mVector3& eye, int count, eMaterial* const* materials, float alpha);
};

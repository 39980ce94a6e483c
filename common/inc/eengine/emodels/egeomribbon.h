#pragma once
// What the ribbon geoms (trails, curves and wakes) share: the update step in ticks, their bounding
// radius and the one draw entry their cull adds.

#include <cstdint>

#include "ccore/ctime.h"

class eCamera;
class eCameraBins;
class eDynamicGeom;
class eGeomMtl;
class eMaterial;
class mBox;
class mVector3;

class eGeomRibbon {
public:
    // Render switch of trails, curves and wakes.
    static constexpr uint32_t RENDER_RIBBONS = 0x80;
    // Draw-entry key of ribbons: sorted by depth.
    static constexpr uint16_t DRAW_FLAGS = 0x80;

    eGeomRibbon() = delete;

    // A step in seconds as ticks, rounded; 0 for none or a negative step.
    static cTime StepTicks(float seconds);
    // t + dt, held below 2^31 ticks rather than wrapping.
    static cTime Advance(cTime t, cTime dt);
    // The largest distance from the centre to a corner of the box; -1 for an empty box or 0.
    static float BoxRadius(const mBox& box, const mVector3& centre);
    // True when ribbons are on.
    static bool IsDrawn();
    // The entry of the geom in the bins: the material as a ribbon material (none for any other),
    // the geom's distance fade, sorted by its distance. False when nothing was added.
    static bool AddDrawInfo(eDynamicGeom& geom, eMaterial* material, eCamera* camera, eCameraBins* bins,
                            float fade);
};

#pragma once
// A lens flare: the images drawn along the line from the screen centre through the projected
// place of a distant light source, fading out as the source nears the screen's edge and hidden
// when the world lies between the camera and the source. Shared by every light that names it; it
// keeps no state from frame to frame. Primary thread only.
//
// Type "eLensFlare", "Lens Flare", id 411, folder "LensFlares", extension "lfl", own files. Its
// record is a version-3 block (only 3 read): the cObject part, the images (a count, then each as an
// owned eLensFlareSprite record) and the collision mask (signed 32-bit). An element of another
// class is dropped as it is read.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "eengine/emodels/elensflaresprite.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

class eCamera;
class eWorld;

class eLensFlare : public cObject {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "LensFlares";
    static constexpr const char* TYPE_EXTENSION = "lfl";
    static constexpr uint32_t TYPE_FLAGS = 1;
    // The occlusion ray starts this far from the camera towards the source.
    static constexpr float RAY_START = 0.1f;

    static cType* Type();

    explicit eLensFlare(cBase* owner = nullptr) : cObject(owner), m_sprites(this) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, a deep copy of the images into this flare's pool, and the mask.
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then every image.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Draws the flare of a source at the world point, seen through the camera, with the screen
    // camera's 2D projection; the light travels along the direction. Nothing without images, for a
    // source off the screen or hidden, or at the screen's edge.
    void Draw(eWorld* world, eCamera* camera, eCamera* screenCamera, const mVector3& source,
              const mVector3& direction);

    // The source's place on the screen (from the centre) and its intensity, 1 at the centre and 0
    // from min(width, height) / 2 out; false when it does not project onto the screen.
    static bool Project(eCamera* camera, const eCamera& screenCamera, const mVector3& source, mVector2& place,
                        float& intensity);
    // The image's centre on the screen for a source at place, and its turn in degrees.
    static mVector2 GetImageCentre(const eLensFlareSprite& image, const mVector2& place);
    static float GetImageAngle(const eLensFlareSprite& image, const mVector2& centre, float screenWidth);

    cBaseArray<eLensFlareSprite> m_sprites;
    eCollisionMask m_collisionMask{-1};

private:
    struct Record;
    // Positions left empty by the read (another class, or none) are closed up.
    void DropEmptyImages();
    // True when the ray from the point along the direction hits the world within the length.
    bool IsOccluded(eWorld* world, const mVector3& from, const mVector3& direction, float length) const;
};

// The group of eLensFlare: id 412, "LensFlareGroup".
cGROUP_CLASS(eLensFlareGroup, eLensFlare, 412);

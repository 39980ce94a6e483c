#pragma once
// A lens flare: the images drawn along the line from a light source through the screen centre.
// Type "eLensFlare", "Lens Flare", id 411, folder "LensFlares", extension "lfl", own files. Its
// record is a version-3 block: the cObject part, the sprites (a count, then each as an owned
// object) and the collision mask (32-bit).
// TODO(effects): the flare sprites, the collision mask and the drawing (projection, occlusion ray,
// sprites); until they are built a flare reads its cObject part and skips the rest, writes no
// sprites and an all-bits mask, and Draw only counts its calls and keeps what the last one asked.

#include <cstdint>

#include "ccore/cobject.h"
#include "mmath/mvector3.h"

class eCamera;
class eWorld;

class eLensFlare : public cObject {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "LensFlares";
    static constexpr const char* TYPE_EXTENSION = "lfl";
    static constexpr uint32_t TYPE_FLAGS = 1;

    static cType* Type();

    explicit eLensFlare(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 3 only.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part.
    void CopyFrom(const cBase* source) override;

    // Draws the flare of a source at the world point, seen through the camera, with the screen
    // camera's 2D projection; the light travels along the direction.
    void Draw(eWorld* world, eCamera* camera, eCamera* screenCamera, const mVector3& source,
              const mVector3& direction);

    int GetDrawCount() const { return m_nDrawCount; }
    const mVector3& GetLastSource() const { return m_lastSource; }
    const mVector3& GetLastDirection() const { return m_lastDirection; }

private:
    int m_nDrawCount = 0;
    mVector3 m_lastSource{0.0f, 0.0f, 0.0f};
    mVector3 m_lastDirection{0.0f, 0.0f, 0.0f};
};

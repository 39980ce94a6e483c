#pragma once
// A light placed by the level designer: intensity, colour and placement, evaluated at surface
// points through samples. Type "eStaticLight", "Static Light", id 74, folder "StaticLight",
// extension "lit"; abstract: the five kinds (point, spot, surface, sky, directional) are made by id.
//
// Its record is a version-4 block (versions 3 and 4 read): the cObject part, the intensity
// (float), the colour (32-bit), in version 3 one further 32-bit value that is dropped, and the
// placement as twelve floats (the position row first, then the three rotation rows).
//
// One evaluation: PrepareSample then ComputeLight, GetNumSamples() times, each with a fresh sample.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

// What PrepareSample fills and ComputeLight reads.
struct eStaticLightSample {
    mVector3 m_position{0.0f, 0.0f, 0.0f};   // the surface point the sample was prepared for
    mVector3 m_direction{0.0f, 0.0f, 0.0f};  // unit vector from the point toward the light
    float m_fDistance = 0.0f;                // to the light; -1 for lights at infinity
};

class eStaticLight : public cObject {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 3;
    static constexpr const char* TYPE_DIRECTORY = "StaticLight";
    static constexpr const char* TYPE_EXTENSION = "lit";
    static constexpr uint32_t TYPE_FLAGS = 0;
    static constexpr float PI = 3.1415927f;

    static cType* Type();

    // Intensity 1, opaque white, identity placement.
    explicit eStaticLight(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and the three fields; each kind copies its own.
    void CopyFrom(const cBase* source) override = 0;

    // Writes to colour (red, green, blue in x, y, z; linear, not clamped) the light the sample
    // delivers to a surface with the unit normal; black whenever the normal faces away from the
    // sample's direction. The emitter normal is read by the surface light only.
    virtual void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                              const mVector3& emitterNormal) const = 0;
    // Fills the sample for the surface point; the surface light also writes the normal of its
    // emitting rectangle, the other kinds leave it untouched.
    virtual void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                               const mVector3& point) const = 0;
    // How many prepared samples make one evaluation: 1.
    virtual int GetNumSamples() const;

    float m_fIntensity = 1.0f;
    mColor m_color{0xFFFFFFFFu};
    mMatrix4 m_localToWorld;

protected:
    // The sample aimed from the point at a target: unit direction and distance (a zero vector
    // stays zero with distance 0).
    static void AimAt(eStaticLightSample& sample, const mVector3& point, const mVector3& target);
    // The sample aimed along a unit direction toward a light at infinity (distance -1).
    static void AimAlong(eStaticLightSample& sample, const mVector3& point, const mVector3& direction);
    // rgb x (amount x intensity).
    void Deliver(mVector3& color, float amount) const;
    // rgb x (d x intensity x 100 / (pi r^2)) for a light at the sample's distance; black when
    // d <= 0 (d the cosine between the normal and the sample).
    void LightFromPoint(mVector3& color, const mVector3& normal, const eStaticLightSample& sample) const;
    // rgb x (d x intensity) for a light at infinity; black when d <= 0.
    void LightFromInfinity(mVector3& color, const mVector3& normal, const eStaticLightSample& sample) const;
    static void Black(mVector3& color) { color.Set(0.0f, 0.0f, 0.0f); }

private:
    struct Record;
};

// The group of eStaticLight: id 80, "StaticLightGroup".
cGROUP_CLASS(eStaticLightGroup, eStaticLight, 80);

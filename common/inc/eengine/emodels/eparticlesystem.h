#pragma once
// The dynamic geom that shows a particle effect: a pool of particles emitted at the template's rate
// inside its spawn box, moved by gravity, the weather's wind, an optional attractor and random
// kicks, spun, grown, recoloured and faded over their life, and drawn as one textured quad each
// through the template's particle-system material. The particles of an instanced template live in
// the template and advance once per video frame; those of a local template in the system's own
// space. Nothing of the particles is stored. Primary thread only.
//
// Type "eParticleSystem", "Particle System", id 48, made with 16-byte alignment. Its record is a
// version-1 block (only 1 read) around eDynamicGeom's.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/ctime.h"
#include "eengine/emodels/eparticle.h"
#include "eengine/emodels/eparticlesystemstate.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mvector2.h"

class ePrimBuilder;
class eParticleSystemTemplate;

class eParticleSystem : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // Render switch of particle systems.
    static constexpr uint32_t RENDER_PARTICLES = 0x40;
    // Draw-entry key of particle systems: sorted by depth.
    static constexpr uint16_t DRAW_FLAGS = 0x80;
    static constexpr float GRAVITY = 9.8f;

    static cType* Type();

    explicit eParticleSystem(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    // Releases the pool.
    ~eParticleSystem() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The state reset, the pool sized to the template's max particles (empty for an instanced
    // template or none), the template's attractor position, the bin mask from its material.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy, the pool and the whole state.
    void CopyFrom(const cBase* source) override;

    // Advances the particles by dt (profiler scope "ParticleSystem_Update"); the radius grows to
    // what they reach, and is -1 while none lives.
    void Update(cTime dt);
    // The same for a step in seconds, rounded to ticks.
    void Update(float timeStep) override;
    // One draw entry per pass stamp, unless particles are off, the system is transparent, a redraw
    // pass asks, or there is no template or particle-system material.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // Builds the live particles' quads and draws them through the entry's material.
    void Draw(const eDrawInfo& entry) override;

    // flags = (flags & ~off) | on, on the shared state of an instanced template; bit 0 pauses.
    void SetParticleFlags(uint32_t flagsOn, uint32_t flagsOff);
    // The attractor at the world point; only for a system neither local nor instanced (otherwise
    // reported and unchanged).
    void SetAttractorPosition(const mVector3& worldPoint);

    // Advances a pool by dt: dying particles give their slot to the last live one, new ones are
    // emitted; the bounding radius about the system (the origin when local), or -1 for none.
    static float UpdateParticles(const eParticleSystemTemplate& settings, const mMatrix4& localToWorld,
                                 cArray<eParticle>& particles, eParticleSystemState& state, cTime dt);
    // A new particle in the spawn box (world space unless local).
    static void SpawnParticle(const eParticleSystemTemplate& settings, const mMatrix4& localToWorld,
                              eParticle& particle);
    // One particle's step: colour ramp, fades, attractor, acceleration, speed ramp, position,
    // jitter, spin, growth and age.
    static void UpdateParticle(eParticle& particle, const eParticleSystemTemplate& settings,
                               const mMatrix4& localToWorld, cTime dt, const mVector3& acceleration,
                               bool jitterDue, const mVector3& attractor);
    // One quad per live particle into the builder; false with none, or when it cannot begin.
    bool BuildQuads(ePrimBuilder& builder, const eDrawInfo& entry, const eParticleSystemTemplate& settings,
                    const eParticle* particles, int32_t count, const mColor& tint);
    // The texture origin of the particle's cell of the frame grid.
    static mVector2 GetFrameUV(const eParticle& particle, const eParticleSystemTemplate& settings,
                               float cellWidth, float cellHeight);

    // base + base x signed random x percent / 100, at least 0 when clamped.
    static float VaryValue(float base, float percent, bool clamp);
    // The time varied the same way in seconds, at least 0.
    static cTime VaryTime(cTime time, float percent);
    // low + (int)(random x (high - low + 1)), at most high; low above high is reported.
    static int32_t RandIntRange(int32_t low, int32_t high);

    const eParticleSystemTemplate* GetSettings() const;
    // The pool and state in use: the instanced template's shared ones, else the system's.
    const cArray<eParticle>& GetParticles() const;
    const eParticleSystemState& GetState() const;

private:
    struct Record;
    eParticleSystemTemplate* Settings() const;
    // The quad axes (rows X, Y, Z) of the template's orientation for the camera.
    void GetAxes(const eParticleSystemTemplate& settings, const eCamera& camera, mMatrix3& axes);

    cArray<eParticle> m_particles;
    eParticleSystemState m_state;
};

/*
 * Simulates and draws a pool of particles whose behaviour is read from a shared template. Update
 * ages and moves the live particles, removes the expired ones, emits new ones and derives a
 * bounding radius; Cull queues the system for a camera, and Draw later turns the particles into
 * quads. An instanced system keeps no particles of its own: it uses the pool and state held in the
 * template, which are stepped once per video frame. Live particles fill the front of the pool,
 * from index 0 up to the state's count. Particles of a local system are stored in the system's
 * space, others in world space.
 */
#include "eengine/emodels/eparticlesystem.h"

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbox.h"
#include "mmath/mscalar.h"

cCLASS_NOCOPY(eParticleSystem, "Particle System", 48,
              cRecord<eParticleSystem, eDynamicGeom, eParticleSystem::VERSION, eParticleSystem::VERSION>);

namespace {

// Seconds to ticks, rounded: a leftover of emission time must not lose a tick to truncation.
cTime RoundedTicks(float seconds) {
    constexpr float MAX_SECONDS = 3.5e6f;  // below 2^31 ticks
    // Written as a negated test so that NaN also gives zero ticks, along with zero and negative
    // input.
    if (!(seconds > 0.0f)) return cTime();
    if (seconds > MAX_SECONDS) seconds = MAX_SECONDS;
    return cTime(mRoundToInt(seconds * static_cast<float>(cTime::TICKS_PER_SECOND)));
}

// t + dt, held below 2^31 ticks (41 days) rather than wrapping.
void Advance(cTime& t, cTime dt) {
    // The sum is taken in 64 bits, so it cannot overflow before the cap is applied.
    t = cTime(static_cast<int32_t>(Min<int64_t>(int64_t(t.GetTicks()) + dt.GetTicks(), INT32_MAX)));
}

float Seconds(int64_t ticks) { return static_cast<float>(ticks) * (1.0f / cTime::TICKS_PER_SECOND); }

// The largest distance from centre to a corner of the box grown by margin; -1 for an empty box or 0.
float BoxRadius(const mBox& box, float margin, const mVector3& centre) {
    // Callers can tell "no extent" from a real radius by the sign, since a real one is above zero.
    if (box.IsEmpty()) return -1.0f;
    mBox grown = box;
    grown.Grow(mVector3(margin, margin, margin));
    mVector3 corners[8];
    grown.GetCorners(corners);
    float largest = 0.0f;
    for (const mVector3& corner : corners) largest = Max(largest, mVector3::DistanceSq(corner, centre));
    return largest == 0.0f ? -1.0f : mSqrt(largest);
}

// Into [0, 360) whatever the size of the step.
float WrapDegrees(float angle) {
    if (angle >= 0.0f && angle < 360.0f) return angle;
    angle = mFmod(angle, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the range,
    // so it becomes 0. Ordinary cases: 725 gives 5, and -30 gives 330.
    return angle >= 360.0f ? 0.0f : angle;
}

// The alpha factor of the fade-in, the fade-out and the pulse at the particle's age.
float AlphaFactor(const eParticle& p, const eParticleSystemTemplate& s) {
    const int64_t age = p.m_age.GetTicks(), life = p.m_lifetime.GetTicks();
    const int64_t fadeIn = s.m_fadeInTime.GetTicks(), fadeOut = s.m_fadeOutTime.GetTicks();
    float fade = 1.0f;
    if (fadeIn > 0 && age < fadeIn) {
        fade = float(age) / float(fadeIn);
    } else if (life > 0 && fadeOut != 0 && age > life - fadeOut) {
        fade = float(life - age) / float(fadeOut);
    }
    float pulse = 1.0f;
    const int64_t period = s.m_pulsePeriod.GetTicks(), ramp = s.m_pulseRamp.GetTicks();
    if (period > 0) {
        const int64_t phase = age % period;
        // Even periods ramp up and hold at 1, odd ones ramp down and hold at 0. With a period of
        // 10 and a ramp of 4, age 2 gives 0.5, age 7 gives 1, age 12 gives 0.5 and age 17 gives 0.
        // A ramp of 0 never reaches the division, because the phase is not below it.
        const bool rising = (age / period) % 2 == 0;
        if (phase < ramp) {
            pulse = rising ? float(phase) / float(ramp) : 1.0f - float(phase) / float(ramp);
        } else {
            pulse = rising ? 1.0f : 0.0f;
        }
    }
    return pulse * fade;
}

}  // namespace

eParticleSystem::~eParticleSystem() { m_particles.SetSize(0, eParticle()); }

// Null when there is no template or it is of another type, so each user has to test the result.
eParticleSystemTemplate* eParticleSystem::Settings() const {
    return DynamicCast<eParticleSystemTemplate>(GetTemplate());
}

const eParticleSystemTemplate* eParticleSystem::GetSettings() const { return Settings(); }

// Must choose by the same test as GetState, since the count in the state is only meaningful for
// the matching array.
const cArray<eParticle>& eParticleSystem::GetParticles() const {
    const eParticleSystemTemplate* settings = Settings();
    return settings && settings->m_bInstanced ? settings->m_sharedParticles : m_particles;
}

const eParticleSystemState& eParticleSystem::GetState() const {
    const eParticleSystemTemplate* settings = Settings();
    return settings && settings->m_bInstanced ? settings->m_sharedState : m_state;
}

// Resets the state and sizes the pool from the template. An instanced system gets an empty array
// because its particles live in the template. The bin mask comes from the template's material and
// is 0 without one.
void eParticleSystem::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    const eParticleSystemTemplate* settings = Settings();
    m_state = eParticleSystemState();
    m_particles.SetSize(settings && !settings->m_bInstanced ? settings->GetPoolSize() : 0, eParticle());
    if (settings) m_state.m_attractorPosition = settings->m_vAttractorPosition;
    const eGeomMtl* material = settings ? DynamicCast<eGeomMtl>(settings->GetMaterial()) : nullptr;
    SetBinMask(material ? material->m_nBinBits : 0);
}

void eParticleSystem::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eParticleSystem>(source);
    // A source of another type, or the object itself, leaves this system unchanged.
    if (!from || from == this) return;
    eDynamicGeom::operator=(*from);
    m_particles = from->m_particles;
    m_state = from->m_state;
}

// For an instanced system this changes the shared state, so every instance of the template is
// affected. A bit present in both masks ends up set, because the clearing comes first.
void eParticleSystem::SetParticleFlags(uint32_t flagsOn, uint32_t flagsOff) {
    eParticleSystemTemplate* settings = Settings();
    eParticleSystemState& state = settings && settings->m_bInstanced ? settings->m_sharedState : m_state;
    state.m_nFlags = (state.m_nFlags & ~flagsOff) | flagsOn;
}

void eParticleSystem::SetAttractorPosition(const mVector3& worldPoint) {
    const eParticleSystemTemplate* settings = Settings();
    if (settings && (settings->m_bLocal || settings->m_bInstanced)) {
        cREPORT("To set attractor position on particle systems, the system must not be instanced or local!");
        return;
    }
    // Kept relative to the system; UpdateParticles turns it back into a world point at each step,
    // so the attractor travels with the system after this call.
    m_state.m_attractorPosition.InverseTransform(worldPoint, GetLocalToWorld());
}

// The percentage scales a signed random draw: base 10, percent 20 and a draw of 0.5 give 11.
// Clamping matters when a large percentage could push a size or speed below zero.
float eParticleSystem::VaryValue(float base, float percent, bool clamp) {
    const float value = base + base * cRandSigned() * percent * 0.01f;
    return clamp && value < 0.0f ? 0.0f : value;
}

cTime eParticleSystem::VaryTime(cTime time, float percent) {
    const float seconds = time.GetSeconds();
    return RoundedTicks(seconds + cRandSigned() * percent * 0.01f * seconds);
}

int32_t eParticleSystem::RandIntRange(int32_t low, int32_t high) {
    if (low > high) cREPORT("RandIntRange requires low to be less than high");
    // Taken in 64 bits, since the distance between two 32-bit limits may not fit in 32. For 2 to 5
    // the span is 4, and a draw of 0.6 gives 2 + 2 = 4.
    const int64_t span = int64_t(high) - int64_t(low) + 1;
    const int64_t value = low + static_cast<int64_t>(cRandFloat() * static_cast<float>(span));
    // The float product can round up to the full span, which would land one past the high end.
    return static_cast<int32_t>(value > high ? high : value);
}

void eParticleSystem::Update(float timeStep) { Update(RoundedTicks(timeStep)); }

// Steps the particles and refreshes the bounds. A positive radius is applied only when it exceeds
// the current one, so the bounds do not shrink step by step; a negative one, meaning no extent or
// no time passed, is applied as it is.
void eParticleSystem::Update(cTime dt) {
    static cProfileGroup s_profile("ParticleSystem_Update");
    cProfileScope scope(&s_profile);
    eParticleSystemTemplate* settings = Settings();
    if (!settings) return;
    const mMatrix4& localToWorld = GetLocalToWorld();
    float radius;
    if (settings->m_bInstanced) {
        const int32_t frame = eVideo::GetFrameCounter();
        // The first instance updated in a frame advances the shared particles; the others in that
        // frame only take over the radius. Without this test the effect would run faster with each
        // extra instance.
        if (settings->m_nLastUpdateFrame == frame) {
            radius = settings->m_fCachedRadius;
        } else {
            radius = UpdateParticles(*settings, localToWorld, settings->m_sharedParticles,
                                     settings->m_sharedState, dt);
            if (radius > settings->m_fCachedRadius) settings->m_fCachedRadius = radius;
            settings->m_nLastUpdateFrame = frame;
        }
    } else {
        radius = UpdateParticles(*settings, localToWorld, m_particles, m_state, dt);
    }
    if (radius > GetScaledRadius() || radius < 0.0f) SetRadius(radius);
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

// Advances one pool and its state by dt and returns the radius around the system's origin, or -1
// when no time passes or there is nothing to enclose. The pool and state are passed in so that the
// same code serves private and shared particles.
float eParticleSystem::UpdateParticles(const eParticleSystemTemplate& settings, const mMatrix4& localToWorld,
                                       cArray<eParticle>& particles, eParticleSystemState& state, cTime dt) {
    if (dt.GetTicks() <= 0) return -1.0f;
    mVector3 gravity(0.0f, 0.0f, -GRAVITY), wind = mVector3::Zero();
    const eWeatherSystem* weather = eWeatherSystem::Get();
    if (weather && settings.m_fWindFactor > 0.0f) weather->GetWind(wind);
    const bool ownSpace = settings.m_bLocal && !settings.m_bInstanced;
    // Local particles move in the system's axes, so the world directions of gravity and wind are
    // turned into those axes first. Otherwise a tilted system would make its particles fall
    // sideways.
    if (ownSpace) {
        gravity.UnRotate(gravity, localToWorld);
        wind.UnRotate(wind, localToWorld);
    }
    mVector3 acceleration;
    acceleration.SetScaled(gravity, settings.m_fGravityFactor);
    acceleration.AddScaled(wind, settings.m_fWindFactor);
    mVector3 attractor = state.m_attractorPosition;
    if (!settings.m_bLocal && !settings.m_bInstanced)
        attractor.Transform(state.m_attractorPosition, localToWorld);

    bool jitterDue = false;
    const int64_t jitterClock = state.m_jitterClock.GetTicks(),
                  jitterInterval = settings.m_jitterInterval.GetTicks();
    if (settings.m_bJitter && jitterClock >= jitterInterval) {
        jitterDue = true;
        // The excess over the interval is kept, so the average rhythm does not drift: a clock of
        // 12 with an interval of 10 restarts at 2.
        state.m_jitterClock =
            cTime(static_cast<int32_t>(Clamp<int64_t>(jitterClock - jitterInterval, INT32_MIN, INT32_MAX)));
    } else {
        state.m_jitterClock =
            cTime(static_cast<int32_t>(Min<int64_t>(jitterClock + dt.GetTicks(), INT32_MAX)));
    }

    // The array and the template's pool size can differ, so the smaller one bounds every access
    // below. The count is then pulled into that range before it is used as an index.
    const int32_t poolSize = Min(particles.GetSize(), settings.GetPoolSize());
    if (state.m_nCount > poolSize) state.m_nCount = poolSize;
    if (state.m_nCount < 0) state.m_nCount = 0;
    mBox box;
    float largest = 0.0f;
    eParticle* pool = poolSize > 0 ? &particles[0] : nullptr;
    for (int32_t i = 0; i < state.m_nCount;) {
        eParticle& p = pool[i];
        UpdateParticle(p, settings, localToWorld, dt, acceleration, jitterDue, attractor);
        // A lifetime of zero means the particle never expires.
        if (p.m_lifetime.GetTicks() != 0 && p.m_age.GetTicks() >= p.m_lifetime.GetTicks()) {
            // Removal costs one copy and keeps the live range free of gaps, but it changes the
            // order of the particles. The index must not advance here, or the particle moved into
            // the slot would miss its update.
            p = pool[--state.m_nCount];  // the last one takes the slot and is updated next
            continue;
        }
        box.AddPoint(p.m_position);
        largest = Max(largest, p.m_fSize);
        ++i;
    }
    Advance(state.m_age, dt);

    int32_t emit = 0;
    if (state.m_nFlags & eParticleSystemState::PSF_PAUSED) {
        // Keeping the clock level with the age while paused stops the waiting time from building
        // up, so there is no burst on resuming. Particles already alive were still updated above.
        state.m_emissionClock = state.m_age;
    } else if (settings.m_emissionDuration.GetTicks() == 0 ||
               state.m_age.GetTicks() < settings.m_emissionDuration.GetTicks()) {
        const int32_t free = poolSize - state.m_nCount;
        // A rate of zero fills all free slots at once instead of dividing by zero below.
        if (settings.m_nEmissionRate == 0) {
            emit = free;
        } else {
            const float interval = 1.0f / static_cast<float>(settings.m_nEmissionRate);
            float e = Seconds(int64_t(state.m_age.GetTicks()) - state.m_emissionClock.GetTicks());
            // At a rate of 10 the interval is 0.1 s; with 0.35 s waiting and no variance this
            // emits 3 and leaves 0.05 s. The bound on free slots also ends the loop when variance
            // makes the subtracted interval zero.
            while (interval < e && emit < free) {
                ++emit;
                e -= VaryValue(interval, settings.m_fRateVariance, true);
            }
            // What a full pool cannot take is dropped, not carried over; otherwise the leftover stays.
            if (interval < e) {
                state.m_emissionClock = state.m_age;
            } else if (emit > 0) {
                // Setting the clock back by the leftover carries it to the next step, so rates
                // that do not divide evenly into the step still average out.
                state.m_emissionClock = cTime(state.m_age.GetTicks() - RoundedTicks(e).GetTicks());
            }
        }
    }
    for (int32_t k = 0; k < emit && state.m_nCount < poolSize; ++k) {
        eParticle& p = pool[state.m_nCount++];
        // New particles are not aged in this step, but they count towards the bounds because they
        // can be drawn straight away.
        SpawnParticle(settings, localToWorld, p);
        box.AddPoint(p.m_position);
        largest = Max(largest, p.m_fSize);
    }
    // The largest particle size serves as the margin, since the box holds only centres and the
    // quads reach beyond them. The centre is the origin in whichever space the positions are
    // stored.
    return BoxRadius(box, largest, settings.m_bLocal ? mVector3::Zero() : localToWorld.m_pos);
}

// Fills every field of a slot that may still hold an expired particle, so a field added to
// eParticle needs its start value here too.
void eParticleSystem::SpawnParticle(const eParticleSystemTemplate& settings, const mMatrix4& localToWorld,
                                    eParticle& p) {
    p.m_fRotationSpeed = VaryValue(settings.m_fRotationSpeed, settings.m_fRotationSpeedVariance, false);
    p.m_fRotation = settings.m_bRandomStartRotation ? cRandFloat() * 360.0f : 0.0f;
    if (settings.m_nRotationDirection == eParticleSystemTemplate::ROTATE_RANDOM) {
        if (cRandFloat() > 0.5f) p.m_fRotationSpeed = -p.m_fRotationSpeed;
    } else if (settings.m_nRotationDirection == eParticleSystemTemplate::ROTATE_REVERSE) {
        p.m_fRotationSpeed = -p.m_fRotationSpeed;
    }
    p.m_fSize = VaryValue(settings.m_fStartSize, settings.m_fSizeVariance, true);
    // Zero is kept as zero, the mark of a particle that does not expire.
    p.m_lifetime = settings.m_lifetime.GetTicks() == 0
                       ? cTime()
                       : VaryTime(settings.m_lifetime, settings.m_fLifetimeVariance);
    p.m_age = cTime();
    const uint32_t first = Min(settings.m_nFirstFrame, eParticleSystemTemplate::MAX_FRAME);
    const uint32_t last = Min(settings.m_nLastFrame, eParticleSystemTemplate::MAX_FRAME);
    p.m_nFrame = static_cast<int16_t>(
        settings.m_bRandomStartFrame ? RandIntRange(int32_t(first), int32_t(last)) : int32_t(first));
    const float pitch = cRandSigned() * settings.m_fPitchSpread;
    const float heading = cRandSigned() * settings.m_fHeadingSpread;
    p.m_velocity.SetHeadingPitch(heading, pitch);
    p.m_velocity.Scale(VaryValue(settings.m_fStartSpeed, settings.m_fSpeedVariance, true));
    p.m_position = mVector3::Zero();
    // The spawn box gives full side lengths, hence the half: a side of 4 and a draw of 1 put the
    // particle 2 from the centre.
    for (int k = 0; k < 3; ++k) p.m_position[k] = cRandSigned() * settings.m_vSpawnBox[k] * 0.5f;
    // Position and velocity enter world space once, at birth, so these particles stay behind when
    // the system moves on.
    if (!settings.m_bLocal) {
        p.m_position.Transform(p.m_position, localToWorld);
        p.m_velocity.Rotate(p.m_velocity, localToWorld);
    }
    p.m_color = settings.m_startColor;
    // UpdateParticle has not run on it yet, so without this a fading particle would flash at full
    // alpha in its first draw.
    if (settings.m_fadeInTime.GetTicks() > 0) p.m_color.SetAlphaByte(0);
}

// Colour and alpha are taken at the age before the step, then velocity, position, rotation and
// size advance, and the age comes last. Moving the age forward earlier would shift the colour and
// fades by one step.
void eParticleSystem::UpdateParticle(eParticle& p, const eParticleSystemTemplate& settings, const mMatrix4&,
                                     cTime dt, const mVector3& acceleration, bool jitterDue,
                                     const mVector3& attractor) {
    const float t = dt.GetSeconds();
    // Zero for a particle without a lifetime, which keeps its start colour and stops size and
    // speed from drifting towards their end values.
    const float inverseLife = p.m_lifetime.GetTicks() == 0 ? 0.0f : 1.0f / p.m_lifetime.GetSeconds();
    const float step = t * inverseLife;
    // Blended afresh from the template's two colours before the alpha is scaled; scaling the
    // previous colour instead would compound the fade from step to step.
    p.m_color.Lerp(settings.m_startColor, settings.m_endColor, p.m_age.GetSeconds() * inverseLife);
    p.m_color.ScaleAlphaByte(static_cast<uint8_t>(mTruncToInt(AlphaFactor(p, settings) * 255.0f)));

    p.m_velocity.AddScaled(acceleration, t);
    if (settings.m_bAttractor) {
        mVector3 towards;
        towards.Sub(attractor, p.m_position);
        towards.Normalize();
        mVector3 pull = p.m_velocity;
        pull.AddScaled(towards, settings.m_fMaxSpeed);
        p.m_velocity.AddScaled(pull, t * settings.m_fAttractorStrength);
    }
    // Splits the velocity into direction and speed, so that forces can bend the path while the
    // speed still follows the template. From start speed 10 to end speed 4, a step of a tenth of
    // the life takes off 0.6, and the result is held between 0 and the maximum speed.
    const float speed = p.m_velocity.Normalize();
    p.m_velocity.Scale(
        Clamp(speed + (settings.m_fEndSpeed - settings.m_fStartSpeed) * step, 0.0f, settings.m_fMaxSpeed));
    p.m_position.AddScaled(p.m_velocity, t);
    // Comes after the move, so the kick first shows in the next step's position.
    if (settings.m_bJitter && jitterDue) {
        for (int k = 0; k < 3; ++k) p.m_velocity[k] += cRandSigned() * settings.m_vJitterAmount[k];
    }
    p.m_fRotation = WrapDegrees(p.m_fRotation + p.m_fRotationSpeed * t);
    // Grows by the share of the life that has passed: from 2 to 6, a quarter of the life adds 1.
    // Being relative, it preserves the random variation given at birth.
    p.m_fSize += (settings.m_fEndSize - settings.m_fStartSize) * step;
    Advance(p.m_age, dt);
}

void eParticleSystem::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t clipFlags,
                           int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    if (!(eCameraBins::GetRenderFlags() & RENDER_PARTICLES) || stamp == GetVisitStamp()) return;
    // Set before the remaining tests, so a system rejected below is not looked at again under the
    // same stamp.
    SetVisitStamp(stamp);
    cASSERTEXPR(clipFlags != mFrustum::CLIP_OUTSIDE, "nClipFlags != mFrustum::CLIP_OUTSIDE", nullptr);
    // Particles take no part in redraw passes, and a fully faded system is not worth queueing.
    if (GetFade() == 0.0f || redrawCount != 0 || redrawMaterials) return;
    const eParticleSystemTemplate* settings = Settings();
    auto* material = settings ? DynamicCast<eParticleSystemMtl>(settings->GetMaterial()) : nullptr;
    if (!material) return;
    const float alpha = ComputeFade(camera, fade);
    if (alpha == 0.0f) return;
    // The whole system is sorted by its origin, as one entry, not particle by particle.
    const float depth = camera->GetSortDistance(GetLocalToWorld().m_pos);
    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nBinBits, DRAW_FLAGS, camera, this, 0,
                      depth, 1.0f, alpha);
}

void eParticleSystem::Draw(const eDrawInfo& entry) {
    const eParticleSystemTemplate* settings = Settings();
    auto* material = DynamicCast<eParticleSystemMtl>(entry.m_pMaterial);
    if (!settings || !material || !entry.m_pCamera) return;
    const cArray<eParticle>& particles = GetParticles();
    // Guards against a count larger than the array it belongs to.
    const int32_t count = Min(GetState().m_nCount, particles.GetSize());
    mColor tint(0xFFFFFFFFu);
    const eDynamicGeom* parent = GetParent();
    if (parent && (parent->GetDynamicFlags() & DGF_TINTCHILDREN)) tint = parent->GetColor();
    ePrimBuilder builder;
    // The count is tested first, so element 0 is never touched in an empty array.
    if (count <= 0 || !BuildQuads(builder, entry, *settings, &particles[0], count, tint)) return;
    mMatrix4 drawMatrix = mMatrix4::Identity();
    // BuildQuads has already rotated local particles, so only the translation is left for the
    // matrix; passing the full transform would rotate them twice.
    if (settings->m_bLocal) drawMatrix.m_pos = GetLocalToWorld().m_pos;
    material->SetupDraw(entry.m_pCamera, drawMatrix, GetScale(), 1.0f);
    builder.Draw();
}

// Gives the quad's right in axes[0], its up in axes[2] and the axis it rolls about in axes[1].
// Orientations without a case of their own, the stretched one among them, use the camera's axes.
void eParticleSystem::GetAxes(const eParticleSystemTemplate& settings, const eCamera& camera,
                              mMatrix3& axes) {
    const mMatrix4& view = camera.GetCameraToWorld();
    switch (settings.m_nOrientation) {
        case eParticleSystemTemplate::ORIENT_FLAT:
            axes =
                mMatrix3(mVector3(1.0f, 0.0f, 0.0f), mVector3(0.0f, 0.0f, -1.0f), mVector3(0.0f, 1.0f, 0.0f));
            break;
        case eParticleSystemTemplate::ORIENT_UPRIGHT:
            axes[0] = view[0];
            axes[2].Set(0.0f, 0.0f, 1.0f);
            axes[1].Cross(axes[2], axes[0]);
            break;
        case eParticleSystemTemplate::ORIENT_SYSTEM:
            axes = GetLocalToWorld();
            break;
        default:
            axes = view;
            break;
    }
}

mVector2 eParticleSystem::GetFrameUV(const eParticle& p, const eParticleSystemTemplate& settings,
                                     float cellWidth, float cellHeight) {
    const int64_t first = Min(settings.m_nFirstFrame, eParticleSystemTemplate::MAX_FRAME);
    const int64_t last = Min(settings.m_nLastFrame, eParticleSystemTemplate::MAX_FRAME);
    const int64_t lo = Min(first, last), hi = Max(first, last);
    // The product is held in range before it becomes an integer, so no age or rate overflows it.
    const float advanced =
        Clamp(p.m_age.GetSeconds() * static_cast<float>(settings.m_nFrameRate), 0.0f, 1.0e15f);
    const int64_t g = p.m_nFrame + static_cast<int64_t>(advanced);
    // Wraps inside the frame range, whichever end is larger. With frames 2 to 5, a start at 2 and
    // 7 frames advanced, this is 2 + 7 % 4 = 5; in a sheet of 4 columns that is column 1, row 1.
    const int64_t frame = lo + (g - lo) % (hi - lo + 1);
    const int64_t columns = Max<int64_t>(settings.m_nFrameColumns, 1);
    return mVector2(static_cast<float>(frame % columns) * cellWidth,
                    static_cast<float>(frame / columns) * cellHeight);
}

// Returns false when nothing was built, which tells Draw to stop. Each particle becomes one quad,
// spanned around its centre by an up and a right vector.
bool eParticleSystem::BuildQuads(ePrimBuilder& builder, const eDrawInfo& entry,
                                 const eParticleSystemTemplate& settings, const eParticle* particles,
                                 int32_t count, const mColor& tint) {
    if (count <= 0 || !entry.m_pCamera) return false;
    mMatrix3 axes;
    GetAxes(settings, *entry.m_pCamera, axes);
    if (!builder.BeginQuads(count)) return false;
    const bool animated = settings.m_bAnimatedFrames;
    // The size of one sheet cell in texture units; at least one column and row are assumed, so an
    // unset count cannot divide by zero. Without animation the whole texture is used.
    const float cu = animated ? 1.0f / static_cast<float>(Max<uint32_t>(settings.m_nFrameColumns, 1)) : 1.0f;
    const float cv = animated ? 1.0f / static_cast<float>(Max<uint32_t>(settings.m_nFrameRows, 1)) : 1.0f;
    const bool local = settings.m_bLocal,
               stretched = settings.m_nOrientation == eParticleSystemTemplate::ORIENT_STRETCHED;
    const mMatrix4& localToWorld = GetLocalToWorld();
    const float fade = static_cast<float>(entry.m_nFade) * (1.0f / 255.0f);
    // Full fade and a white tint change no colour.
    const bool faded = entry.m_nFade != 255, tinted = tint.GetPacked() != 0xFFFFFFFFu;
    const float minStretch = settings.m_fMinStretch, maxStretch = settings.m_fMaxStretch;
    for (int32_t i = 0; i < count; ++i) {
        const eParticle& p = particles[i];
        mVector3 velocity = p.m_velocity;
        // The axes are in world space, so a local velocity has to be rotated before it is compared
        // with them.
        if (local) velocity.Rotate(p.m_velocity, localToWorld);
        mVector3 up = axes[2], right = axes[0];
        if (!stretched) {
            float roll = p.m_fRotation;
            bool rolled = roll != 0.0f;
            if (settings.m_bRotateToVelocity) {
                mVector3 inAxes;
                inAxes.InverseRotate(velocity, axes);
                // Measured in the plane of the quad: the roll is zero when the motion runs along
                // the up axis, and it replaces the particle's own rotation.
                roll = mAtan2(inAxes.x, inAxes.z);
                rolled = true;
            }
            if (rolled) {
                mMatrix3 turn;
                turn.SetAxisAngle(axes[1], roll);
                up.Rotate(axes[2], turn);
                right.Rotate(axes[0], turn);
            }
        } else {
            mVector3 streak;
            streak.SetScaled(velocity, settings.m_fStretchFactor);
            const float lengthSq = streak.LengthSq();
            // A motionless particle has no direction to stretch along and keeps the plain axes,
            // which also avoids dividing by a zero length.
            if (lengthSq != 0.0f) {
                if (lengthSq < minStretch * minStretch) {
                    // The length is brought to the limit without changing direction: a streak of
                    // 0.5 with a minimum of 2 is scaled by 4.
                    streak.Scale(minStretch / mSqrt(lengthSq));
                } else if (lengthSq > maxStretch * maxStretch) {
                    streak.Scale(maxStretch / mSqrt(lengthSq));
                }
                right = streak;
                up.Cross(axes[1], right);
                up.Normalize();
            }
        }
        const mVector2 uv = animated ? GetFrameUV(p, settings, cu, cv) : mVector2(0.0f, 0.0f);
        const float h = p.m_fSize * 0.5f;
        // For a stretched quad, right is the streak itself and not a unit vector, so half the size
        // acts as a fraction of it, at most 1, and the other edge sits at the centre. A half size
        // of 0.25 on a streak of 8 reaches 2 units. Otherwise the quad is centred: size 2 and
        // width factor 0.5 give edges at -0.5 and 0.5.
        const float e1 = stretched ? Min(h, 1.0f) : -h * settings.m_fWidthFactor;
        const float e2 = stretched ? 0.0f : h * settings.m_fWidthFactor;
        mColor color = p.m_color;
        if (faded) color.ScaleAlpha(fade);
        if (tinted) color.Modulate(tint);
        mVector3 centre = p.m_position;
        if (local) centre.Rotate(p.m_position, localToWorld);
        mVector3 corner;
        // Corners go lower pair first, then upper, each from e1 to e2. The texture's v grows
        // downwards, so the lower corners take the far edge of the cell.
        corner.SetWeightedSum(centre, 1.0f, up, -h, right, e1);
        builder.AddQuadVertex0(corner, color, mVector2(uv.x, uv.y + cv));
        corner.SetWeightedSum(centre, 1.0f, up, -h, right, e2);
        builder.AddQuadVertex1(corner, color, mVector2(uv.x + cu, uv.y + cv));
        corner.SetWeightedSum(centre, 1.0f, up, h, right, e1);
        builder.AddQuadVertex2(corner, color, mVector2(uv.x, uv.y));
        corner.SetWeightedSum(centre, 1.0f, up, h, right, e2);
        builder.AddQuadVertex3(corner, color, mVector2(uv.x + cu, uv.y));
    }
    builder.End();
    return true;
}

/*
 * Updates one dynamic geometry of an entity and fades it over time. SyncSlot makes the controller
 * in a slot match its config, creating, replacing or deleting it. SetFade turns a duration into a
 * step per update, Update applies that step after the geometry's own update, and Replicate sends
 * the fade to other machines. A step of zero means that no fade is running, and both StepFade and
 * the network format rely on this.
 */
#include "gcgamecore/gcentity/gcsubgeomcontroller.h"

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"

cCLASS_NOCOPY(
    gcSubGeomController, "Sub Geom Controller", 469,
    cRecord<gcSubGeomController, cBase, gcSubGeomController::VERSION, gcSubGeomController::VERSION>);

namespace {
// The fade values' encoding: 2 integer and 10 fraction bits, short form.
constexpr int SUBGEOM_FADE_INT_BITS = 2;
constexpr int SUBGEOM_FADE_FRAC_BITS = 10;
}  // namespace

// The record lists no fields, so a new member has to be added here to be copied. The config and
// geometry are shared by pointer, and the replication group is left out.
void gcSubGeomController::CopyFrom(const cBase* source) {
    const gcSubGeomController* from = DynamicCast<gcSubGeomController>(source);
    if (!from || from == this) return;
    m_pConfig = from->m_pConfig;
    m_pGeom = from->m_pGeom;
    m_fFade = from->m_fFade;
    m_fFadeTarget = from->m_fFadeTarget;
    m_fFadeStep = from->m_fFadeStep;
}

gcEntity* gcSubGeomController::GetEntity() const { return DynamicCast<gcEntity>(GetOwner()); }

void gcSubGeomController::SyncSlot(cMemPool* pool, gcEntity* entity, gcEntityGeomConfig* config,
                                   eGeom* instance, gcSubGeomController*& slot) {
    // Without a config the slot is emptied; the caller's pointer is cleared too, as it is passed
    // by reference.
    if (!config) {
        delete slot;
        slot = nullptr;
        return;
    }
    if (!slot || slot->m_pConfig != config) {
        delete slot;
        slot = nullptr;
        // A config that is not controllable, or has no controller type, leaves the slot null.
        const cType* type = config->m_bControllable ? config->GetControllerType() : nullptr;
        cBase* made = type ? type->New(pool, entity) : nullptr;
        slot = DynamicCast<gcSubGeomController>(made);
        // The type named by the config may make some other class, which nobody would own after the
        // failed cast.
        if (made && !slot) delete made;
        if (slot) {
            slot->m_pConfig = config;
            slot->m_pGeom = DynamicCast<eDynamicGeom>(instance);
        }
    }
    // A controller that was kept is initialized again as well, not just a new one.
    if (slot) slot->Initialize(pool, true);
}

void gcSubGeomController::SetFade(float target, cTime duration) {
    // Less than one tick sets the value at once and keeps the division below from dividing by zero
    // frames.
    if (duration.GetTicks() < 1) {
        m_fFade = m_fFadeTarget = target;
        m_fFadeStep = 0.0f;
        return;
    }
    m_fFadeTarget = target;
    // StepFade adds one step per update whatever its length, so the duration is counted in frame
    // steps: from 0 to 1 over ten of them gives 0.1 each.
    const double frames = static_cast<double>(duration.GetTicks()) / cTime::GetFrameStep().GetTicks();
    m_fFadeStep = static_cast<float>((m_fFadeTarget - m_fFade) / frames);
}

void gcSubGeomController::StepFade() {
    if (m_fFadeStep == 0.0f) return;
    m_fFade += m_fFadeStep;
    // What the float sum falls short by a thousandth of a step is still this update's arrival:
    // the fade ends after duration / frame step updates.
    const float left = (m_fFadeTarget - m_fFade) / m_fFadeStep;
    // The ratio counts the steps left and is positive for fades in either direction. The negated
    // test also ends the fade when the ratio is not a number.
    if (!(left > 0.001f)) {
        m_fFade = m_fFadeTarget;
        m_fFadeStep = 0.0f;
    }
}

void gcSubGeomController::UpdateGeom(eDynamicGeom& geom, cTime dt) {
    // The first type that matches wins. Curves, trails and particle systems take the time itself,
    // other geometry takes its ticks as a float.
    if (eGeomCurve* curve = DynamicCast<eGeomCurve>(&geom))
        curve->Update(dt);
    else if (eGeomTrail* trail = DynamicCast<eGeomTrail>(&geom))
        trail->Update(dt);
    else if (eParticleSystem* system = DynamicCast<eParticleSystem>(&geom))
        system->Update(dt);
    else
        geom.Update(static_cast<float>(dt.GetTicks()));
}

void gcSubGeomController::Update(cTime dt) {
    // Without a geometry the fade stands still too.
    if (!m_pGeom) return;
    UpdateGeom(*m_pGeom, dt);
    StepFade();
    // This scales the fade the geometry has by now instead of replacing it: 0.8 with an m_fFade of
    // 0.5 becomes 0.4.
    m_pGeom->SetFade(m_pGeom->GetFade() * m_fFade);
}

bool gcSubGeomController::Replicate(gcReplication& replication) {
    return ReplicateGroup(
        replication, m_FadeGroup, FADE_UPDATE_DELAY,
        [this](cBitStreamWriter& writer) {
            writer.TransferQuantized(m_fFadeStep, SUBGEOM_FADE_INT_BITS, SUBGEOM_FADE_FRAC_BITS, true);
            // The reader tells the two apart by the step it reads, so the test is on the step as sent.
            const bool idle = cBitStreamQuantize(m_fFadeStep, SUBGEOM_FADE_FRAC_BITS) == 0;
            // A step of 0.0003 is about 0.3 of the smallest unit, 1/1024, and goes out as zero, so
            // the current fade is sent with it and not the target.
            writer.TransferQuantized(idle ? m_fFade : m_fFadeTarget, SUBGEOM_FADE_INT_BITS,
                                     SUBGEOM_FADE_FRAC_BITS, true);
        },
        [this](cBitStreamReader& reader) {
            m_fFadeStep = reader.ReadQuantized(SUBGEOM_FADE_INT_BITS, SUBGEOM_FADE_FRAC_BITS, true);
            const float value = reader.ReadQuantized(SUBGEOM_FADE_INT_BITS, SUBGEOM_FADE_FRAC_BITS, true);
            // With a running fade only the target is taken over, and the local fade goes on from
            // its present value.
            if (m_fFadeStep != 0.0f)
                m_fFadeTarget = value;
            else
                m_fFade = value;
        });
}

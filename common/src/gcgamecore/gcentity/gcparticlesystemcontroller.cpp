/*
 * Passes an emission switch and an attractor position to a particle system on each update, and
 * replicates both in a group of their own beside the base controller's data.
 */
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eparticlesystem.h"

cCLASS(gcParticleSystemController, "Particle System Controller", 504,
       cRecord<gcParticleSystemController, gcSubGeomController, gcParticleSystemController::VERSION,
               gcParticleSystemController::VERSION, cOnCopy<&gcParticleSystemController::CopyOwn>>);

void gcParticleSystemController::Update(cTime dt) {
    gcSubGeomController::Update(dt);
    eParticleSystem* system = DynamicCast<eParticleSystem>(m_pGeom);
    // Geometry of another kind gets the base update alone.
    if (!system) return;
    if (m_bEmitting)
        system->SetParticleFlags(0, PARTICLE_FLAG_NO_EMIT);
    else
        system->SetParticleFlags(PARTICLE_FLAG_NO_EMIT, 0);
    // Unlike the curve, the attractor does not wait for the entity's first update.
    mMatrix4 target;
    // Row 3 of the matrix holds the position. If the attractor does not resolve, the system keeps
    // the position it was last given.
    if (m_Attractor.Resolve(target, false)) system->SetAttractorPosition(target[3]);
}

bool gcParticleSystemController::Replicate(gcReplication& replication) {
    return ReplicateWithGroup(
        replication, m_AttractorGroup,
        [this](cBitStreamWriter& writer) {
            // The reader below takes the attractor first and the emission bit second, so both must
            // change together.
            m_Attractor.Write(writer);
            writer.TransferBool(m_bEmitting);
        },
        [this](cBitStreamReader& reader) {
            m_Attractor.Read(reader);
            m_bEmitting = reader.ReadBool();
        });
}

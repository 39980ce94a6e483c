/*
 * Returns one aspect of an entity's velocity: a world component, its heading or pitch, a component
 * along the entity's own axes, or a speed.
 */
#include "gcgamecore/gcvalue/gcvalentityvelocity.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityVelocity);

float gcValEntityVelocity::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity) return 0.0f;
    mVector3 velocity;
    entity->GetVelocity(velocity);
    switch (m_nOutput) {
        case 0:
        case 1:
        case 2:
            return velocity[int(m_nOutput)];
        case 3:
        case 4: {
            mVector3 direction = velocity;
            // Pitch needs a unit vector: (6, 8, 24) has length 26, so z becomes about 0.92 and the
            // pitch about 67 degrees.
            direction.Normalize();
            return m_nOutput == 3 ? gcValEntityHelper::Heading(direction)
                                  : gcValEntityHelper::Pitch(direction);
        }
        case 5:
        case 6:
        case 7: {
            mMatrix4 transform;
            entity->GetLocalToWorld(transform);
            // Outputs 5 to 7 map to axis rows 0 to 2.
            return velocity.Dot(transform[int(m_nOutput) - 5]);
        }
        case 8:
            return velocity.Length();
        case 9:
            // Leaves the horizontal speed: 10 for (6, 8, 24), against 26 for output 8.
            velocity.z = 0.0f;
            return velocity.Length();
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcValEntityVelocity::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".?\?\?");
}
#endif

#pragma once
// A biped controller as the physics world drives it: a member of the world's biped ring, moved once
// per frame with the whole frame time, before the substeps.
// TODO(biped controller): the controller itself (its template and config, the movement against the
// world, its ground and the external contacts it queues) comes with the bipeds; until then a biped
// does nothing when the world moves it.

class cTime;
class eGeom;

class eBipedController {
public:
    virtual ~eBipedController() = default;

    // TODO(biped controller): one frame's movement under the gravity magnitude; nothing yet.
    virtual void PhysicsBipedUpdate(const cTime& dt, float gravity);
    // TODO(biped controller): forgets the geom when it is the biped's ground; nothing yet.
    virtual void OnGeomRemoved(eGeom* geom);

    eBipedController* m_pNext = nullptr;  // the world's biped ring
    eBipedController* m_pPrev = nullptr;
};

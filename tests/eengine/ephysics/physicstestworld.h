#pragma once
// Test helpers for the physics world: a geom in a world, a surface, and box bodies made in order.

#include <memory>
#include <optional>
#include <vector>

#include "eengine/ebase/eengineconfig.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eworld.h"

class PhysicsTestGeom : public eGeom {
public:
    void CopyFrom(const cBase*) override {}
    // Never drawn: the physics tests have no camera.
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
};

class PhysicsTestSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

// Box bodies, each with a geom of its own in one world, kept alive for the test.
class PhysicsTestBodies {
public:
    PhysicsTestBodies() { m_surface.SetName("default"); }

    // A box body of half extents at the position; simulated ones collide with everything and wake.
    eRigidBodyState* Add(const mVector3& position, const mVector3& half, bool simulated) {
        m_shapes.push_back(std::make_unique<eBoxShape>());
        m_shapes.back()->SetHalfExtents(half);
        m_geoms.push_back(std::make_unique<PhysicsTestGeom>());
        m_geoms.back()->SetWorld(&m_world);
        m_bodies.push_back(std::make_unique<eRigidBodyState>());
        eRigidBodyState* body = m_bodies.back().get();
        body->pGeom = m_geoms.back().get();
        body->SetShape(m_shapes.back().get());
        body->hSurface = &m_surface;
        body->collisionMask = 0xFFFFFFFFu;
        if (simulated) body->SetFlags(RBSF_SIMULATED, RBSF_SLEEPING);
        body->transform.m_pos = position;
        return body;
    }
    eRigidBodyState* operator[](size_t i) const { return m_bodies[i].get(); }
    size_t size() const { return m_bodies.size(); }
    eWorld& World() { return m_world; }
    PhysicsTestSurface& Surface() { return m_surface; }

private:
    eWorld m_world;
    PhysicsTestSurface m_surface;
    std::vector<std::unique_ptr<eBoxShape>> m_shapes;
    std::vector<std::unique_ptr<PhysicsTestGeom>> m_geoms;
    std::vector<std::unique_ptr<eRigidBodyState>> m_bodies;
};

// A physics world made from a live configuration with the given capacities: its own, or the one
// that already lives (a game test's).
class PhysicsTestWorld {
public:
    PhysicsTestWorld(int nodes = 500, int pairs = 1000, int constraints = 1000) {
        eConfigBase* config = eConfigBase::Instance() ? eConfigBase::Instance() : &m_config.emplace();
        config->m_nAabbTreeNodes = nodes;
        config->m_nCollisionPairs = pairs;
        config->m_nCollisionConstraints = constraints;
        ePhysics::Create();
    }
    ~PhysicsTestWorld() {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->pTreeNode) Broadphase().RemoveBody(bodies[i]);
        ePhysics::Destroy();
    }
    eBroadphase& Broadphase() { return ePhysics::Get()->GetBroadphase(); }
    // Adds a body and puts it into the broadphase.
    eRigidBodyState* Add(const mVector3& position, const mVector3& half, bool simulated) {
        eRigidBodyState* body = bodies.Add(position, half, simulated);
        body->SetFlags(RBSF_INWORLD, 0);
        Broadphase().AddBody(body);
        return body;
    }

    PhysicsTestBodies bodies;

private:
    std::optional<eConfigBase> m_config;
};

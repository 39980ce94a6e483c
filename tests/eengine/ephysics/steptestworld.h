#pragma once
// Test helpers for the physics step: a physics test world whose surface names one property of a
// registered property table, with simulated unit boxes and static boxes, and a room-free stand-in
// for the position step.

#include <gtest/gtest.h>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ephysics/esurfacepairrecord.h"
#include "eengine/ephysics/esurfaceproperty.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "simulatedtestkit.h"

// A property table in a pool of its own, registered under a GUID so that surface references to it
// resolve.
class StepTestTable {
public:
    explicit StepTestTable(uint32_t guid)
        : m_pTable(static_cast<eSurfacePropertyTable*>(cNewObject<eSurfacePropertyTable>(&m_pool, nullptr))) {
        m_pTable->SetGUID(cGUID(0x53545000, guid));
        cManager::Add(m_pTable);
    }
    ~StepTestTable() { delete m_pTable; }
    StepTestTable(const StepTestTable&) = delete;
    StepTestTable& operator=(const StepTestTable&) = delete;
    // A new property's reference; the pair table refitted.
    eSurfacePropertyRef AddProperty() {
        const eSurfacePropertyRef ref = m_pTable->AddProperty(
            static_cast<eSurfaceProperty*>(cNewObject<eSurfaceProperty>(&m_pool, m_pTable)));
        m_pTable->FitPairs();
        return ref;
    }
    eSurfacePropertyTable& Get() { return *m_pTable; }

private:
    cStaticMemPool m_pool{"StepTestTable", 0x10000, 0};
    eSurfacePropertyTable* m_pTable;
};

class StepTestWorld {
public:
    StepTestWorld() {
        world.bodies.Surface().SetProperty(table.AddProperty());
        world.bodies.Surface().SetCollisionMask(-1);
    }
    // A simulated unit box of its own controller in the simulation (awake).
    eRigidBodyState* AddBox(const mVector3& position, const mVector3& half = mVector3(0.5f, 0.5f, 0.5f)) {
        TestSimulatedController* c = kit.Add(position, &config, half);
        c->AddToPhysics(nullptr);
        return c->GetState(0).pBody;
    }
    // A static box body in the broadphase.
    eRigidBodyState* AddStatic(const mVector3& position, const mVector3& half) {
        return world.Add(position, half, false);
    }
    static eSimulatedState& State(eRigidBodyState* body) { return *ePhysics::GetSimulatedState(body); }
    ePhysics& Physics() { return *ePhysics::Get(); }

    StepTestTable table{1};
    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit{world};
};

#pragma once
// Headless physics scenes of unit boxes on a static ground, stepped frame by frame through the
// physics world: for the scene tests, the benchmark and anyone tuning the solver. A frame is one
// ePhysics::Update of 20 ticks (2 substeps of 1/60 s, 10 iterations, gravity 9.8). Bodies are
// numbered from 0 in creation order, static ones included. The scene makes and owns the physics
// world; one scene at a time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class eRigidBodyState;

struct PhysicsSceneOptions {
    std::string scene;        // drop, stack, pyramid or swarm
    int layers = 0;           // pyramid layers (15 when 0), stack boxes (10 when 0)
    int count = 2000;         // swarm
    uint32_t seed = 1;        // swarm
    float bottomMass = 1.0f;  // stack: the mass of the lowest box
    // Bodies laid out in memory in the opposite order, created in the same order.
    bool reverseStorage = false;
};

class PhysicsScene {
public:
    static constexpr int FRAME_TICKS = 20;

    // Makes the world and the scene's bodies; IsValid tells whether the scene name was known.
    explicit PhysicsScene(const PhysicsSceneOptions& options);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    bool IsValid() const { return m_bValid; }
    // One frame; the energy and depth figures follow it.
    void Frame();

    int GetNumBodies() const { return int(m_bodies.size()); }
    eRigidBodyState* GetBody(int i) const { return m_bodies[size_t(i)]; }
    int GetFrames() const { return m_nFrames; }
    // Rows of the last substep's table.
    int GetRows() const;
    // The deepest contact between touching bodies now.
    float GetMaxDepth() const;
    // Kinetic energy of the simulated bodies.
    double GetKinetic() const;
    // The largest rise of kinetic plus potential energy above the start so far.
    double GetEnergyGain() const { return m_fEnergyGain; }
    // How far the highest box at the start has fallen.
    float GetTopDrop() const;
    // Simulated bodies asleep.
    int GetSleeping() const;
    // The first frame after which every simulated body has slept; -1 while one is awake.
    int GetSleepFrame() const { return m_nSleepFrame; }
    // The horizontal distance of the highest box at the start from where it started.
    float GetTopDrift() const;
    // The largest horizontal distance of any simulated body from where it started.
    float GetMaxDrift() const;
    // Rows the solver table refused during the run.
    int64_t GetDroppedRows() const;
    // FNV-1a 64 over every body's 12 transform floats (position, then the rotation rows) and 6
    // velocity floats, in creation order.
    uint64_t GetHash() const;

    // "body <i> <x> <y> <z> <vx> <vy> <vz>" per body.
    void PrintBodies(FILE* out) const;
    // "box <i> <simulated> <min xyz> <max xyz>" per tree box, then "pair <i> <j>" per pair.
    void Dump(FILE* out) const;
    // One "name value" line per figure, the hash last.
    void PrintSummary(FILE* out) const;

private:
    struct Impl;

    // Kinetic plus potential energy of the simulated bodies.
    double GetEnergy() const;
    // Body i's horizontal distance from its start.
    float Drift(int i) const;
    int IndexOf(const eRigidBodyState* body) const;

    std::unique_ptr<Impl> m_impl;
    std::vector<eRigidBodyState*> m_bodies;
    bool m_bValid = false;
    int m_nFrames = 0;
    int m_nSleepFrame = -1;
    std::vector<float> m_startX, m_startY;
    int m_nTop = -1;
    float m_fTopStart = 0.0f;
    double m_fEnergyStart = 0.0;
    double m_fEnergyGain = 0.0;
};

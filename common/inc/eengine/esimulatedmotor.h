#pragma once
// A simulated motor as the physics world drives it: a member of the world's motor ring, applied once
// per substep before the controllers' forces.
// TODO(simulated motors): the motors themselves (configs, targets, the torques they add) come with
// the simulated bodies; until then a motor adds nothing.

class eSimulatedMotor {
public:
    virtual ~eSimulatedMotor() = default;

    // TODO(simulated motors): drives the motor's bodies over h seconds; nothing yet.
    virtual void Apply(float h);

    eSimulatedMotor* m_pNext = nullptr;  // the world's motor ring
    eSimulatedMotor* m_pPrev = nullptr;
};

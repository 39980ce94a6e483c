#include "eengine/esimulatedmotor.h"

// TODO(simulated motors): the torques come with the motors.
void eSimulatedMotor::Apply(float) {}

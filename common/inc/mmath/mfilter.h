#pragma once
// Acceleration-limited filter: moves a value towards a target with bounded
// speed and acceleration, the velocity kept by the caller between steps.

// One step of y towards target: the new value. dy (the velocity per step) is read and
// updated. smoothing in [0, 1) slows the approach; maxAccel and maxDecel bound the change
// of velocity when speeding up and braking; dyMax bounds the speed.
float mAccelFilter(float smoothing, float maxAccel, float maxDecel, float dyMax, float y, float& dy,
                   float target);

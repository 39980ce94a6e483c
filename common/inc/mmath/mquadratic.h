#pragma once
// Real roots of a t^2 + b t + c = 0.

// Both roots, true when real roots exist. |a| <= 0.00001 solves b t + c = 0 (both roots
// -c / b; false with 0, 0 when b is within 0.00001 of 0 too); otherwise r1 = (sqrt(disc) - b) / 2a
// and r2 = (-b - sqrt(disc)) / 2a, and a negative discriminant gives false with 0, 0.
bool SolveQuadratic(float a, float b, float c, float& r1, float& r2);
// The earliest root at or after 0: false with out = 0 when there is no real root or both are
// negative; the smaller root when both are 0 or more, else the larger.
bool SmallestNonNegativeRoot(float a, float b, float c, float& out);
// The same root of a t^2 + 2 halfB t + c = 0 from a quarter discriminant (halfB^2 - a c) that the
// caller formed without cancellation, taken by the stable pair q / a and c / q, with
// q = -(halfB + sign(halfB) sqrt(quarterDisc)): near a double root neither loses its digits.
bool SmallestNonNegativeRoot(float a, float halfB, float c, float quarterDisc, float& out);

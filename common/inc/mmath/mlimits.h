#pragma once
// Limits and tolerances shared by the shapes and their tests.

// The largest float: the corners of an empty box and the open ends of a slab test.
constexpr float mFLOAT_MAX = 3.4028235e38f;
// Approximate equality and degenerate cases (parallel lines, flat triangles, zero determinants).
constexpr float mEPSILON = 0.00001f;
// How far a ray test looks when the ray says it is unbounded.
constexpr float mRAY_FAR = 1000000.0f;

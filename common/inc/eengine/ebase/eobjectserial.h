#pragma once
// Construction serials of geoms, materials and vertex shaders: one process-wide counter from 1.
// Sorts that need a tie-break between objects compare serials, which are the same in every run,
// where addresses would change with the allocator and address-space randomisation.

#include <cstdint>

// The next serial; safe on any thread (objects are made on the loader thread too).
uint32_t eNextObjectSerial();

/*
 * Saves and loads both floats as one array starting at x.
 */
#include "mmath/mvector2.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

void mVector2::Write(cWriteBlock& block) const { block.WriteFloatArray(2, &x); }

void mVector2::Read(cReadBlock& block) { block.ReadFloatArray(2, &x); }

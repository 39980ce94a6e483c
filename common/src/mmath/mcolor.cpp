/*
 * Saves and restores a colour as its one packed 32-bit word.
 */
#include "mmath/mcolor.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

void mColor::Write(cWriteBlock& block) const { block.WriteU32(m_nPacked); }

void mColor::Read(cReadBlock& block) { m_nPacked = block.ReadU32(); }

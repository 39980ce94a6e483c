#include "eengine/ephysics/ecollisionmask.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

void eCollisionMask::Write(cWriteBlock& block) const { block.WriteU32(m_nBits); }

void eCollisionMask::Read(cReadBlock& block) { m_nBits = block.ReadU32(); }

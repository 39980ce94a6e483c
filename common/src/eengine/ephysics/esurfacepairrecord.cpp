/*
 * Saves and loads the four contact values of a surface pair. No tags are written, so Read must
 * keep exactly the order of Write.
 */
#include "eengine/ephysics/esurfacepairrecord.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

void eSurfacePairRecord::Write(cWriteBlock& block) const {
    block.WriteFloat(m_fRestitution);
    block.WriteFloat(m_fFriction);
    block.WriteFloat(m_fRollingFriction);
    block.WriteFloat(m_fMinLeverArm);
}

void eSurfacePairRecord::Read(cReadBlock& block) {
    m_fRestitution = block.ReadFloat();
    m_fFriction = block.ReadFloat();
    m_fRollingFriction = block.ReadFloat();
    m_fMinLeverArm = block.ReadFloat();
}

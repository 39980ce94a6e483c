/*
 * Sets up the class startup and puts an instance back to empty, with no relationship and a
 * default-built helper.
 */
#include "gcgamecore/gcscript/gcdesiredenumeration.h"

cCLASS_STARTUP(gcDesiredEnumeration);

void gcDesiredEnumeration::Reset() {
    m_pRelationship.Clear();
    m_Helper = gcDesiredEnumerationHelper();
}

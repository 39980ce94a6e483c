/*
 * Registers the external cinematic class, whose record holds one field, its cinematic, and names
 * that cinematic on initialization.
 */
#include "gcgamecore/gcgame/gcexternalcinematic.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcExternalCinematic, "External Cinematic", 521,
       cRecord<gcExternalCinematic, cObject, gcExternalCinematic::VERSION, gcExternalCinematic::VERSION,
               cField<&gcExternalCinematic::m_cinematic>>);
cCLASS_FOREACH(gcExternalCinematic);
cCLASS_STARTUP(gcExternalCinematicGroup);

void gcExternalCinematic::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, callBase);
    // The embedded cinematic carries the name of the object that holds it.
    m_cinematic.SetName(GetName());
}

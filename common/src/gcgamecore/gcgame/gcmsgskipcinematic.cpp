/*
 * Ends the current cinematic instance when a peer asks to skip it, provided the cinematic is
 * cancelable; both directions are logged.
 */
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"

bool gcMsgSkipCinematic::BeginWrite(nwConnectionHandle) {
    cLogInfo("   *** WRITING SKIP CINEMATIC");
    return true;
}

void gcMsgSkipCinematic::Handle(cBitStreamReader&, nwConnectionHandle) {
    cLogInfo("   *** READING SKIP CINEMATIC");
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (!current) return;
    // A cancelable cinematic with no current instance is left as it is, and returns here without
    // the report below.
    if (current->GetCinematic().m_bCancelable) {
        if (gcCinematicInstance* instance = current->GetCurrentInstance()) instance->End(true);
        return;
    }
#if !defined(KG_FINAL)
    // Builds with KG_FINAL defined ignore the refused skip silently.
    char text[160];
    std::snprintf(text, sizeof(text), "Only cancelable cinematics can be stopped. [%s] is not cancellable",
                  current->GetName());
    cREPORT(text);
#endif
}

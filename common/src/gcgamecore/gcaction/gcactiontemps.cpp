/*
 * Puts an object into a numbered temporary slot of the running script frame and tells by its
 * result whether that worked.
 */
#include "gcgamecore/gcaction/gcactiontemps.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cbase.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

bool gcActionTemps::Store(const cBase& caller, int slot, cBase* object) {
    gcScriptFrame* frame = gcScriptContext::GetFrame();
    if (!frame) return false;
    // Keeps the write below inside the array: slots run from 0 to MAX_TEMP_OBJECTS - 1, and a
    // refused one changes nothing.
    if (slot < 0 || slot >= gcScriptFrame::MAX_TEMP_OBJECTS) {
        // Class names are absent in Final, where reports are too.
        const char* name = caller.GetType()->GetTypeName();
        char text[160];
        std::snprintf(text, sizeof(text), "%s: Temporary object slot [%i] is out of range", name ? name : "?",
                      slot);
        cREPORT(text);
        return false;
    }
    frame->pTempObjects[slot] = object;
    return true;
}

/*
 * Copies the string of the event's parameters into the caller's buffer, passing on null when there
 * are no parameters.
 */
#include "gcgamecore/gcvalue/gceventstring.h"

#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gceventparams.h"

cCLASS_STARTUP(gcEventString);

void gcEventString::GetText(char16_t* out, int size) const {
    const gcEventParams* params = EventParams();
    cStrCopyNW(out, params ? params->pString : nullptr, size);
}

#if !defined(KG_FINAL)
void gcEventString::Describe(cTextWriter& text) const { text.Append("EventString"); }
#endif

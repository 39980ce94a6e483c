/*
 * Reports a set element whose indices lie beyond what a network reference can name. The text is
 * built and reported just in builds without KG_FINAL; otherwise the function does nothing.
 */
#include "gcgamecore/gcentity/gcownedsett.h"

#include <cstdio>

#include "ccore/cassert.h"

void gcOwnedSetReportUnsendable([[maybe_unused]] const cBase* element, [[maybe_unused]] int setIndex,
                                [[maybe_unused]] int entryIndex, [[maybe_unused]] int maxSets,
                                [[maybe_unused]] int maxEntries) {
#if !defined(KG_FINAL)
    // Starts empty so that a null element still prints.
    char name[256] = "";
    if (element) element->GetName(name, sizeof(name));
    char text[512];
    std::snprintf(text, sizeof(text),
                  "[%s] at set [%i] entry [%i] lies beyond the [%i] sets and [%i] entries that a network "
                  "reference names; sent as none.",
                  name, setIndex, entryIndex, maxSets, maxEntries);
    cREPORT(text);
#endif
}

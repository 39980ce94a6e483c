/*
 * Registers an animation event, a time paired with an event, and names it for display.
 */
#include "gcgamecore/gcentity/gcanimationevent.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "ccore/ctextwriter.h"

cCLASS(gcAnimationEvent, "AnimationEvent", 377,
       cRecord<gcAnimationEvent, cBase, gcAnimationEvent::VERSION, 1, cField<&gcAnimationEvent::m_Time>,
               cField<&gcAnimationEvent::m_Event>>);
cCLASS_FOREACH(gcAnimationEvent);

#if !defined(KG_FINAL)
void gcAnimationEvent::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    if (m_Event.IsEmpty()) {
        cStrCopyN(out, "<empty>", size);
        return;
    }
    // Terminates the buffer before the writer starts on it; the text is capped at NAME_LENGTH
    // characters plus the terminator.
    out[0] = 0;
    cTextWriter text(out, size < NAME_LENGTH + 1 ? size : NAME_LENGTH + 1);
    m_Event.DescribeFirstLine(text);
}
#endif

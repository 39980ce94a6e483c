/*
 * Describes one event on a cinematic's time line as a stored record, and keeps its label usable as
 * a C string both when set and when loaded.
 */
#include "gcgamecore/gcgame/gccinematicevent.h"

#include <cstring>

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcCinematicEvent, "Cinematic Event", 356,
       cRecord<gcCinematicEvent, cBase, gcCinematicEvent::VERSION, gcCinematicEvent::VERSION,
               cField<&gcCinematicEvent::m_Label>, cOnRead<&gcCinematicEvent::TerminateLabel>,
               cField<&gcCinematicEvent::m_nTime>, cField<&gcCinematicEvent::OnCinematicEvent>,
               cField<&gcCinematicEvent::m_hVoiceOver>, cField<&gcCinematicEvent::m_Text>,
               cField<&gcCinematicEvent::m_hSpeaker>, cField<&gcCinematicEvent::m_SpeakerNode>,
               cField<&gcCinematicEvent::m_Channel>, cField<&gcCinematicEvent::m_bPlainSound>,
               cField<&gcCinematicEvent::m_Participants>>);
cCLASS_FOREACH(gcCinematicEvent);

void gcCinematicEvent::SetLabel(const char* text) {
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    // "abc" gives a size of 4 with the terminator, while null or empty text gives size 0 and no
    // terminator. The text must not point into m_Label, which is resized before the copy.
    m_Label.SetSize(length > 0 ? length + 1 : 0, '\0');
    if (length > 0) std::memcpy(m_Label.GetData(), text, static_cast<size_t>(length) + 1);
}

// A stored label may lack its terminator; the last byte becomes one.
void gcCinematicEvent::TerminateLabel() {
    const int size = m_Label.GetSize();
    // A stored a, b, c without terminator becomes "ab".
    if (size > 0) m_Label[size - 1] = '\0';
}

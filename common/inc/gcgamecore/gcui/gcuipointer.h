#pragma once
// Hover and press state of one pointer (the mouse or a pad's) over a dialog's widgets: the hovered
// widget, the candidate (the last widget under the pointer that the last draw found, since drawing
// runs back to front) and the pressed widget, and the pointer's position relative to the rectangle
// of the candidate. A plain record; the dialog clears every entry that names a widget going away.

#include "mmath/mvector2.h"

class gcUIWidget;

class gcUIPointer {
public:
    // Empties every entry that names the widget.
    void Forget(const gcUIWidget* widget) {
        if (m_pHovered == widget) m_pHovered = nullptr;
        if (m_pCandidate == widget) m_pCandidate = nullptr;
        if (m_pPressed == widget) m_pPressed = nullptr;
    }
    void Clear() { *this = gcUIPointer(); }

    gcUIWidget* m_pHovered = nullptr;
    gcUIWidget* m_pCandidate = nullptr;
    gcUIWidget* m_pPressed = nullptr;
    mVector2 m_vRelative{0.0f, 0.0f};
};

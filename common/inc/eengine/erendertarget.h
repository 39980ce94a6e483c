#pragma once
// A texture that cameras draw into: selected around every drawing into it.
// TODO(render targets): the render-target texture itself (surfaces, device reset, records, frame
// stamps); until it is built Select and Deselect only keep which target is selected, and no
// camera's handle resolves to one.

#include <cstdint>

#include "ccore/chandle.h"

struct eViewport;

class eRenderTarget {
public:
    // Makes the target current for the owner, clearing colour and/or depth when asked, and sets the
    // viewport when one is given.
    void Select(cHandle owner, bool clearColor, bool clearDepth, uint32_t color, const eViewport* viewport);
    // Puts back what Select replaced.
    void Deselect();
    bool IsSelected() const { return m_bSelected; }
    // The target selected anywhere; null while drawing to the screen.
    static eRenderTarget* GetSelected() { return s_pSelected; }
    // The target a camera's render-target handle names; null for none.
    static eRenderTarget* FromHandle(cHandle handle);

    bool m_bWriteAlpha = false;  // drawing a camera into it writes alpha

private:
    bool m_bSelected = false;
    static inline eRenderTarget* s_pSelected = nullptr;
};

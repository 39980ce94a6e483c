#pragma once
// Test hooks of the movie player stand-in.

#include "win32/wintypes.h"

// With TRUE, renderers created from now on offer a four-character-code format ('YUY2') to
// InitializeDevice first, and a converted one only when the allocator cannot take it.
void PlatMovieOfferFourCC(BOOL offer);
// Returns once every running renderer thread has presented what is due on the performance counter
// as it stands now and waits for a later time, or has ended.
void PlatMovieWaitForRenderers();
// Renderer threads running now.
UINT PlatMovieRendererCount();

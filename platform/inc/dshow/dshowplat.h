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
// The function of one of the FFmpeg libraries that movies are decoded with ("avutil", "avcodec",
// "avformat", "swscale" or "swresample"), from the file the build linked against, which is loaded
// the first time; null, logged, when the library or the function is missing. The tests' clip
// writer encodes through it.
void* PlatMovieLibraryFunction(const char* library, const char* function);
// From now on a load looks up name (one of the libraries above, or a function) as replacement
// (for a library, the file to load), and the next movie opened loads again; (nullptr, nullptr)
// restores every name.
void PlatMovieRenameForLoad(const char* name, const char* replacement);

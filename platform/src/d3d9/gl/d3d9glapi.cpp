/*
 * Fills the table of GL function pointers by name and looks up extensions through it.
 */
#include "d3d9glapi.h"

#include <atomic>
#include <cstring>

#include "d3d9/d3d9plat.h"

namespace {
std::atomic<PlatD3D9GLWrap> s_wrap{nullptr};
}

void PlatD3D9SetGLWrap(PlatD3D9GLWrap wrap) { s_wrap = wrap; }

// Stops at the first name the loader cannot find, leaving later pointers null, so the table is
// usable only after a null result. The wrap is read once, so one load uses the same hook
// throughout.
const char* PlatD3D9GLApi::Load(Loader loader) {
    const PlatD3D9GLWrap wrap = s_wrap;
#define PLAT_D3D9_GL_LOAD(type, name)                                             \
    name = reinterpret_cast<type>(loader("gl" #name));                            \
    if (!name) return "gl" #name;                                                 \
    if (wrap) name = reinterpret_cast<type>(wrap("gl" #name, reinterpret_cast<void*>(name)));
    PLAT_D3D9_GL_FUNCTIONS(PLAT_D3D9_GL_LOAD)
#undef PLAT_D3D9_GL_LOAD
    return nullptr;
}

// Needs a loaded table and a current context; names must match exactly.
bool PlatD3D9GLApi::HasExtension(const char* name) const {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension =
            reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

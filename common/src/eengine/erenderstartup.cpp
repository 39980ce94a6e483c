// The start-up sub-list of rendering: materials, textures, render targets and the Direct3D 9 layer.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// The device-resource registrations, built in the order of their creation, release and end of frame.
void eDynamicVertCacheVideoRegister();
void eHeightmapTemplateDataVideoRegister();
void ePixelShaderVideoRegister();
void eRenderTargetVideoRegister();
void eVertexBufferVideoRegister();
void eVertexShaderVideoRegister();
// The built-in pass-through shader pair.
void ePassThroughShaderRegister();

// TODO(rendering): the further type records and globals, in the order of their files.
constexpr cStartupFunc eRENDERING_ROUTINES[] = {
    &eDynamicVertCacheVideoRegister, &eHeightmapTemplateDataVideoRegister, &ePixelShaderVideoRegister,
    &eRenderTargetVideoRegister,     &eVertexBufferVideoRegister,          &eVertexShaderVideoRegister,
    &ePassThroughShaderRegister,
};
constinit const cStartupList eStartup::RENDERING = cMakeStartupList("rendering", eRENDERING_ROUTINES);

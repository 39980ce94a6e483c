// The start-up sub-list of rendering: materials, textures, render targets and the Direct3D 9 layer.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// The type records and globals, in the order of their files.
constexpr cStartupFunc eRENDERING_ROUTINES[] = {
    cSTARTUP_CLASS(eBumpOffsetMap),    cSTARTUP_CLASS(eGeomMtl),
    cSTARTUP_CLASS(eGeomMtlSet),       cSTARTUP_CLASS(eMaterial),
    cSTARTUP_CLASS(eMaterialGroup),    cSTARTUP_CLASS(eMaterialSet),
    cSTARTUP_CLASS(eMaterialSetGroup), cSTARTUP_CLASS(eMaterialXboxSettings),
    cSTARTUP_CLASS(eTexCoordGen),      cSTARTUP_CLASS(eTexture),
    cSTARTUP_CLASS(eTextureGroup),     cSTARTUP_CLASS(eTextureMap),
};
constinit const cStartupList eStartup::RENDERING = cMakeStartupList("rendering", eRENDERING_ROUTINES);

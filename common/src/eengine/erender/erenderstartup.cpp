// The start-up sub-list of rendering: materials, textures, render targets and the Direct3D 9 layer.
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ecameraeffect.h"

// The slots through which the libraries below the video layer reach it.
void eVideoSlotsFill();

// The device-resource registrations, built in the order of their creation, release and end of frame.
void eDynamicVertCacheVideoRegister();
void eHeightmapTemplateDataVideoRegister();
void ePixelShaderVideoRegister();
void eRenderTargetVideoRegister();
void eVertexBufferVideoRegister();
void eVertexShaderVideoRegister();
// The built-in pass-through shader pair.
void ePassThroughShaderRegister();
// The render-target textures' and filters' built-in shaders.
void eBlurFilterShaderRegister();
void eFrameBufferTextureShaderRegister();
// The model and heightmap materials' programs.
void eModelShadersRegister();
void eHeightmapShadersRegister();
// The sprite, weather, particle and trail materials' programs.
void eMaterialShadersRegister();

// The slots and hooks that the libraries below fill from here, the type records and globals in the
// order of their files, then the device-resource registrations.
constexpr cStartupFunc eRENDERING_ROUTINES[] = {
    &eVideoSlotsFill,
    &eCameraBinsDraw::InstallMaterialReader,
    &eCameraEffect::InstallSlotHooks,
    cSTARTUP_CLASS(eBlurFilter),
    cSTARTUP_CLASS(eBumpOffsetMap),
    cSTARTUP_CLASS(eCameraEffect),
    cSTARTUP_CLASS(eCameraEffectGeom),
    cSTARTUP_CLASS(eCameraEffectGroup),
    cSTARTUP_CLASS(eCameraEffectLayer),
    cSTARTUP_CLASS(eDynamicLightHeightmapMtl),
    cSTARTUP_CLASS(eDynamicLightModelMtl),
    cSTARTUP_CLASS(eExtrudedShadowVolumeModelMtl),
    cSTARTUP_CLASS(eFilteredTexture),
    cSTARTUP_CLASS(eFrameBufferTexture),
    cSTARTUP_CLASS(eGeomMtl),
    cSTARTUP_CLASS(eGeomMtlSet),
    cSTARTUP_CLASS(eHeightmapMtl),
    cSTARTUP_CLASS(eLightEmitModelMtl),
    cSTARTUP_CLASS(eMaterial),
    cSTARTUP_CLASS(eMaterialGroup),
    cSTARTUP_CLASS(eMaterialSet),
    cSTARTUP_CLASS(eMaterialSetGroup),
    cSTARTUP_CLASS(eMaterialXboxSettings),
    cSTARTUP_CLASS(eModelMtl),
    cSTARTUP_CLASS(eModelMtlSet),
    cSTARTUP_CLASS(eOnePassModelMtl),
    cSTARTUP_CLASS(ePerPixelSpecularModelMtl),
    cSTARTUP_CLASS(eProjectedDynamicMtl),
    cSTARTUP_CLASS(eProjectedHeightmapMtl),
    cSTARTUP_CLASS(eProjectedModelMtl),
    cSTARTUP_CLASS(eReflectionModelMtl),
    cSTARTUP_CLASS(eReflectionTexture),
    cSTARTUP_CLASS(eRefractionModelMtl),
    cSTARTUP_CLASS(eRenderTarget),
    cSTARTUP_CLASS(eShadowFillModelMtl),
    cSTARTUP_CLASS(eShadowVolumeModelMtl),
    cSTARTUP_CLASS(eShadowVolumeTexture),
    cSTARTUP_CLASS(eSilhouetteModelMtl),
    cSTARTUP_CLASS(eSpriteFilter),
    cSTARTUP_CLASS(eSpriteMtlSet),
    cSTARTUP_CLASS(eStandardGeomTrailMtl),
    cSTARTUP_CLASS(eStandardHeightmapMtl),
    cSTARTUP_CLASS(eStandardParticleSystemMtl),
    cSTARTUP_CLASS(eStandardSpriteMtl),
    cSTARTUP_CLASS(eStandardWeatherEffectMtl),
    cSTARTUP_CLASS(eTexCoordGen),
    cSTARTUP_CLASS(eTexture),
    cSTARTUP_CLASS(eTextureFilter),
    cSTARTUP_CLASS(eTextureGroup),
    cSTARTUP_CLASS(eTextureMap),
    cSTARTUP_CLASS(eTwoPassModelMtl),
    cSTARTUP_CLASS(eVirtualTexture),
    cSTARTUP_CLASS(eWaterFilter),
    &eDynamicVertCacheVideoRegister,
    &eHeightmapTemplateDataVideoRegister,
    &ePixelShaderVideoRegister,
    &eRenderTargetVideoRegister,
    &eVertexBufferVideoRegister,
    &eVertexShaderVideoRegister,
    &ePassThroughShaderRegister,
    &eBlurFilterShaderRegister,
    &eFrameBufferTextureShaderRegister,
    &eModelShadersRegister,
    &eHeightmapShadersRegister,
    &eMaterialShadersRegister,
};
constinit const cStartupList eStartup::RENDERING = cMakeStartupList("rendering", eRENDERING_ROUTINES);

// The start-up sub-list of models, animation, effects and skins.
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/emodelhooks.h"
#include "eengine/emodels/eworldqueryhooks.h"

// A free function rather than a class record, so the table takes its address directly instead of
// going through cSTARTUP_CLASS. It needs this declaration before the table, and its signature has
// to stay convertible to cStartupFunc or the table no longer compiles.
void eSpriteCursorRegister();

// The world's hooks into the models, then the type records and globals, in the order of their files.
constexpr cStartupFunc eMODEL_ROUTINES[] = {
    &eModelHooks::Install,
    &eDynamicModel::InstallPhysicsHooks,
    &eWorldQueryHooks::Install,
    cSTARTUP_CLASS(eAnimation),
    cSTARTUP_CLASS(eAnimationGroup),
    cSTARTUP_CLASS(eDynamicMesh),
    cSTARTUP_CLASS(eDynamicModel),
    cSTARTUP_CLASS(eDynamicModelLookAtTemplate),
    cSTARTUP_CLASS(eDynamicModelTemplate),
    cSTARTUP_CLASS(eSpriteMtl),
    cSTARTUP_CLASS(eSprite),
    cSTARTUP_CLASS(eSpriteGroup),
    &eSpriteCursorRegister,
    cSTARTUP_CLASS(eFont),
    cSTARTUP_CLASS(eFontGroup),
    cSTARTUP_CLASS(eLensFlareSprite),
    cSTARTUP_CLASS(eLensFlare),
    cSTARTUP_CLASS(eLensFlareGroup),
    cSTARTUP_CLASS(eMesh),
    cSTARTUP_CLASS(eMeshGroup),
    cSTARTUP_CLASS(eSkin),
    cSTARTUP_CLASS(eSkinGroup),
    cSTARTUP_CLASS(eStaticMesh),
    cSTARTUP_CLASS(eHeightmapTemplate),
    cSTARTUP_CLASS(eHeightmap),
    cSTARTUP_CLASS(eStaticModelTemplate),
    cSTARTUP_CLASS(eStaticModel),
    cSTARTUP_CLASS(eDynamicFluidTemplate),
    cSTARTUP_CLASS(eDynamicFluid),
    cSTARTUP_CLASS(eParticleSystemMtl),
    cSTARTUP_CLASS(eParticleSystemTemplate),
    cSTARTUP_CLASS(eParticleSystem),
    cSTARTUP_CLASS(eGeomHelperMtl),
    cSTARTUP_CLASS(eGeomTrailMtl),
    cSTARTUP_CLASS(eGeomTrailTemplate),
    cSTARTUP_CLASS(eGeomTrail),
    cSTARTUP_CLASS(eGeomCurveTemplate),
    cSTARTUP_CLASS(eGeomCurve),
    cSTARTUP_CLASS(eGeomWakeTemplate),
    cSTARTUP_CLASS(eGeomWake),
    cSTARTUP_CLASS(eWeatherEffectMtl),
    cSTARTUP_CLASS(eWeatherEffectTemplate),
    cSTARTUP_CLASS(eWeatherEffect),
    cSTARTUP_CLASS(eWeatherSystem),
    cSTARTUP_CLASS(eDecalSystem),
    cSTARTUP_CLASS(eSkyGeomTemplate),
    cSTARTUP_CLASS(eSky),
    cSTARTUP_CLASS(eSkyGroup),
    cSTARTUP_CLASS(eDynamicLightTemplate),
    cSTARTUP_CLASS(eDynamicLight),
    cSTARTUP_CLASS(eProjectorTemplate),
    cSTARTUP_CLASS(eProjector),
    cSTARTUP_CLASS(eShadowTemplate),
    cSTARTUP_CLASS(eShadow),
};
// Constant initialisation is enforced by constinit, so the list is complete before any dynamic
// initialiser in the program runs and cannot depend on the order of those. The table has static
// storage and lives as long as the list does. The three hook installers stand ahead of the class
// entries, and eSpriteCursorRegister sits between the sprite and font classes; a new class joins
// this list only by being added to the table, at the place where its turn should come.
constinit const cStartupList eStartup::MODELS = cMakeStartupList("models and effects", eMODEL_ROUTINES);

// The start-up sub-list of the world and scene: rooms, portals, culling, cameras, lights, navigation and the
// geometry bases.
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"

// The type records and globals, in the order of their files.
constexpr cStartupFunc eWORLD_ROUTINES[] = {
    cSTARTUP_CLASS(eDynamicGeom),
    cSTARTUP_CLASS(eGeom),
    cSTARTUP_CLASS(eStaticGeom),
    cSTARTUP_CLASS(eGeomTemplate),
    cSTARTUP_CLASS(eStaticGeomTemplate),
    cSTARTUP_CLASS(eDynamicGeomTemplate),
    cSTARTUP_CLASS(eGeomTemplateGroup),
    cSTARTUP_CLASS(eNavMesh),
    cSTARTUP_CLASS(eNavMeshGroup),
    cSTARTUP_CLASS(ePath),
    cSTARTUP_CLASS(ePathGroup),
    cSTARTUP_CLASS(ePoint),
    cSTARTUP_CLASS(ePointGroup),
    cSTARTUP_CLASS(eLightGrid),
    cSTARTUP_CLASS(eBspTree),
    cSTARTUP_CLASS(eFluidVolume),
    cSTARTUP_CLASS(ePortal),
    cSTARTUP_CLASS(ePortalGroup),
    cSTARTUP_CLASS(eVolume),
    cSTARTUP_CLASS(eRoom),
    cSTARTUP_CLASS(eRoomGroup),
    cSTARTUP_CLASS(eRoomEnvironment),
    cSTARTUP_CLASS(eRoomEnvironmentGroup),
    cSTARTUP_CLASS(eRoomSet),
    cSTARTUP_CLASS(eRoomSetGroup),
    cSTARTUP_CLASS(eStaticLight),
    cSTARTUP_CLASS(eStaticLightGroup),
    cSTARTUP_CLASS(eStaticPointLight),
    cSTARTUP_CLASS(eStaticSkyLight),
    cSTARTUP_CLASS(eStaticSpotLight),
    cSTARTUP_CLASS(eStaticSunLight),
    cSTARTUP_CLASS(eStaticSurfaceLight),
};
constinit const cStartupList eStartup::WORLD = cMakeStartupList("world and scene", eWORLD_ROUTINES);

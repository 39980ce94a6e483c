// The start-up sub-list of models, animation and effects.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(models and effects): the further type records and globals, in the order of their files.
constexpr cStartupFunc eMODEL_ROUTINES[] = {
    cSTARTUP_CLASS(eAnimation),  cSTARTUP_CLASS(eAnimationGroup), cSTARTUP_CLASS(eDynamicMesh),
    cSTARTUP_CLASS(eLensFlare),  cSTARTUP_CLASS(eMesh),           cSTARTUP_CLASS(eMeshGroup),
    cSTARTUP_CLASS(eStaticMesh),
};
constinit const cStartupList eStartup::MODELS = cMakeStartupList("models and effects", eMODEL_ROUTINES);

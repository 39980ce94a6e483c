// The start-up sub-list of models, animation and effects.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

void eSpriteCursorRegister();

// TODO(models and effects): the further type records and globals, in the order of their files.
constexpr cStartupFunc eMODEL_ROUTINES[] = {
    cSTARTUP_CLASS(eSpriteMtl), cSTARTUP_CLASS(eSprite), cSTARTUP_CLASS(eSpriteGroup),
    &eSpriteCursorRegister,     cSTARTUP_CLASS(eFont),   cSTARTUP_CLASS(eFontGroup),
    cSTARTUP_CLASS(eLensFlare),
};
constinit const cStartupList eStartup::MODELS = cMakeStartupList("models and effects", eMODEL_ROUTINES);

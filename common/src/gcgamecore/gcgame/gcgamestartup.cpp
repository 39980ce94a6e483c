// The start-up sub-list of the game and its maps.
#include "ccore/cstartup.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The type records and globals, in the order of their files: the process-wide "Game" pool with the
// game, the table of players with theirs.
constexpr cStartupFunc gcGAME_ROUTINES[] = {
    cSTARTUP_CLASS(gcConfig),
    cSTARTUP_CLASS(gcConfiguration),
    cSTARTUP_CLASS(gcGame),
    +[] { gcGame::GetGamePool(); },
    cSTARTUP_CLASS(gcGameSettings),
    cSTARTUP_CLASS(gcLightingConfig),
    cSTARTUP_CLASS(gcLoadingScreen),
    cSTARTUP_CLASS(gcProfile),
    cSTARTUP_CLASS(gcRegionBase),
    cSTARTUP_CLASS(gcMap),
    cSTARTUP_CLASS(gcRegion),
    cSTARTUP_CLASS(gcRegionSet),
    cSTARTUP_CLASS(gcRegionSetGroup),
    cSTARTUP_CLASS(gcStreamedCinematicConfig),
    cSTARTUP_CLASS(gcStreamedCinematicConfigGroup),
    cSTARTUP_CLASS(gcRoomInstance),
    cSTARTUP_CLASS(gcRoomInstanceGroup),
    cSTARTUP_CLASS(gcStaticInstance),
    cSTARTUP_CLASS(gcStaticInstanceGroup),
    cSTARTUP_CLASS(gcSurface),
    cSTARTUP_CLASS(gcPlayer),
    +[] { gcPlayer::Get(0); },
    cSTARTUP_CLASS(gcViewport),
    cSTARTUP_CLASS(gcCinematicEvent),
    cSTARTUP_CLASS(gcCinematic),
    cSTARTUP_CLASS(gcCinematicGroup),
    cSTARTUP_CLASS(gcCinematicInstance),
    cSTARTUP_CLASS(gcExternalCinematic),
    cSTARTUP_CLASS(gcExternalCinematicGroup),
    cSTARTUP_CLASS(gcStreamedCinematic),
};
constinit const cStartupList gcStartup::GAME = cMakeStartupList("game and maps", gcGAME_ROUTINES);

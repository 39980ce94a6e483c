// The start-up sub-list of the game and its maps.
#include "ccore/cstartup.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamenet.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgcinematicended.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

// The type records and globals, in the order of their files: the process-wide "Game" pool with the
// game, the table of players with theirs; then the script runtime's objects that name engine data or
// the map (desired objects, timers, triggers), voice-overs and the game's network messages. The
// game's source of system messages is the first thing the game gives the script runtime, and its
// answers to the network game come right after.
constexpr cStartupFunc gcGAME_ROUTINES[] = {
    +[] { gcStateInfo::SetSystemMessageSource(&gcGame::GetSystemMessage); },
    +[] { gcGameNet::Install(); },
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
    cSTARTUP_CLASS(gcDesiredPath),
    cSTARTUP_CLASS(gcDesiredPortal),
    cSTARTUP_CLASS(gcDesiredPoint),
    cSTARTUP_CLASS(gcDesiredSkin),
    cSTARTUP_CLASS(gcDesiredSoundData),
    cSTARTUP_CLASS(gcDesiredSprite),
    cSTARTUP_CLASS(gcDesiredTimer),
    cSTARTUP_CLASS(gcDesiredTrigger),
    cSTARTUP_CLASS(gcTimer),
    cSTARTUP_CLASS(gcTimerGroup),
    cSTARTUP_CLASS(gcTrigger),
    cSTARTUP_CLASS(gcTriggerGroup),
    cSTARTUP_CLASS(gcVoiceOver),
    // The game's network message types, by id.
    +[] { gcMsgPlayMovie::MsgType(); },
    +[] { gcMsgAckPlayerState::MsgType(); },
    +[] { gcMsgUpdatePlayerState::MsgType(); },
    +[] { gcMsgRequestPlayerId::MsgType(); },
    +[] { gcMsgAssignPlayerId::MsgType(); },
    +[] { gcMsgLoadMap::MsgType(); },
    +[] { gcMsgLoadedState::MsgType(); },
    +[] { gcMsgUpdateGameState::MsgType(); },
    +[] { gcMsgUpdateMapState::MsgType(); },
    +[] { gcMsgUpdateRegionState::MsgType(); },
    +[] { gcMsgLoadRegions::MsgType(); },
    +[] { gcMsgPlayCinematic::MsgType(); },
    +[] { gcMsgCinematicEnded::MsgType(); },
    +[] { gcMsgRequestLoadedState::MsgType(); },
    +[] { gcMsgSkipCinematic::MsgType(); },
};
constinit const cStartupList gcStartup::GAME = cMakeStartupList("game and maps", gcGAME_ROUTINES);

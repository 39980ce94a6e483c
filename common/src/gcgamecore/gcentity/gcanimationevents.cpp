/*
 * Registers a group of animation events, with its record built from the started, updated,
 * completed and stopped events in that order.
 */
#include "gcgamecore/gcentity/gcanimationevents.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcAnimationEvents, "Animation Events", 419,
       cRecord<gcAnimationEvents, cBase, gcAnimationEvents::VERSION, 1,
               cField<&gcAnimationEvents::m_OnStarted>, cField<&gcAnimationEvents::m_OnUpdated>,
               cField<&gcAnimationEvents::m_OnCompleted>, cField<&gcAnimationEvents::m_OnStopped>>);
cCLASS_FOREACH(gcAnimationEvents);

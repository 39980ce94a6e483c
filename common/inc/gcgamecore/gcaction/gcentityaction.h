#pragma once
// Helpers shared by the actions on entities and the world, so that each takes its numbers, node
// names and entity walks from script values the same way.

#include <vector>

#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/ctextwriter.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class eDynamicModel;
class ePhysicsController;
class gcDesiredEnumerationEntry;
class gcDesiredObject;
class gcEntity;

struct gcEntityAction {
    // The value's result; 0.0 for an empty value, NaN or an infinity, so that no transform, angle
    // or size downstream is poisoned by a bad script number.
    static float Number(const gcValueRef& value);
    // Seconds as ticks; 0 for an empty value, a negative time or NaN (a negative fade would leave
    // an entity neither fading nor switched off).
    static cTime Ticks(const gcValueRef& value);
    // The angle in degrees brought into (-180, 180] by whole turns; NaN stays NaN.
    static float Heading(float degrees);
    // "%s%i" of the name and the index's whole number when the index value is present, else the
    // name; longer than 19 characters is cut with the name-length warning.
    static cName BuildNodeName(const cName& name, const gcValueRef& index);
    // The entity's geometry when it is a dynamic model, and that model's active physics
    // controller; null for none.
    static eDynamicModel* Model(const gcEntity& entity);
    static ePhysicsController* PhysicsBody(const gcEntity& entity);
#if !defined(KG_FINAL)
    // The name's text and the index value's line (when present), behind "." when that is not empty.
    static void DescribeNode(cTextWriter& text, const cName& name, const gcValueRef& index);
    // What an animation or attack action plays: the custom object in function style when the
    // custom flag is set, else the entry's text.
    static void DescribeChoice(cTextWriter& text, bool custom, const gcDesiredEnumerationEntry& entry,
                               const gcDesiredObject& customObject);
#endif

    // Handles of the entities of the current map's group, then of loaded region 0 and region 1,
    // each first to last; false, and nothing collected, with no map.
    static bool CollectMapEntities(std::vector<cHandleT<gcEntity>>& out);
    // fn(entity) for each collected entity that still lives when its turn comes: scripts that fn
    // runs may unload a region or delete entities of the walk. False with no map.
    template <class F>
    static bool ForEachMapEntity(F&& fn) {
        std::vector<cHandleT<gcEntity>> handles;
        if (!CollectMapEntities(handles)) return false;
        for (const cHandleT<gcEntity>& handle : handles)
            if (gcEntity* entity = handle.Get()) fn(*entity);
        return true;
    }
};

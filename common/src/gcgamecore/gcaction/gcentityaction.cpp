/*
 * Gives the actions on entities their shared helpers: reading script values as usable numbers,
 * times and angles, finding an entity's model or physics body, and collecting the entities of the
 * map.
 */
#include "gcgamecore/gcaction/gcentityaction.h"

#include <cmath>

#include "ccore/cdynamiccast.h"
#include "ccore/cgroup.h"
#include "eengine/emodels/edynamicmodel.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"

// NaN and the infinities become 0, so that they don't spread through later arithmetic.
float gcEntityAction::Number(const gcValueRef& value) {
    const float result = value.GetFloat();
    return std::isfinite(result) ? result : 0.0f;
}

cTime gcEntityAction::Ticks(const gcValueRef& value) {
    const int32_t ticks = gcValue::ToTicks(value.GetFloat());
    return cTime(ticks > 0 ? ticks : 0);
}

// Brings an angle into the range above -180 up to and including 180. The remainder from fmod keeps
// the sign and is smaller than 360 in size, so one correction is enough: 270 becomes -90, -180
// becomes 180, and 540 leaves 180, which stays.
float gcEntityAction::Heading(float degrees) {
    float turned = std::fmod(degrees, 360.0f);
    if (turned <= -180.0f) turned += 360.0f;
    if (turned > 180.0f) turned -= 360.0f;
    return turned;
}

cName gcEntityAction::BuildNodeName(const cName& name, const gcValueRef& index) {
    return gcValEntityHelper::BuildNodeName(name, index);
}

eDynamicModel* gcEntityAction::Model(const gcEntity& entity) {
    return DynamicCast<eDynamicModel>(entity.GetGeom());
}

// Null for an entity whose geometry isn't an eDynamicModel, so callers have to check.
ePhysicsController* gcEntityAction::PhysicsBody(const gcEntity& entity) {
    eDynamicModel* model = Model(entity);
    return model ? model->GetPhysicsController() : nullptr;
}

#if !defined(KG_FINAL)
void gcEntityAction::DescribeNode(cTextWriter& text, const cName& name, const gcValueRef& index) {
    gcValEntityHelper::DescribeNode(text, name, index);
}

void gcEntityAction::DescribeChoice(cTextWriter& text, bool custom, const gcDesiredEnumerationEntry& entry,
                                    const gcDesiredObject& customObject) {
    if (custom)
        customObject.DescribeAs(text, true);
    else
        entry.Describe(text);
}
#endif

namespace {

// A missing region or group adds nothing. The cast below relies on the group found for gcEntity's
// type holding nothing but entities.
void CollectGroup(const gcRegionBase* region, std::vector<cHandleT<gcEntity>>& out) {
    const cGroup* group = region ? region->FindOwnGroup(gcEntity::Type()) : nullptr;
    if (!group) return;
    for (cObject* object = group->GetFirst(); object; object = group->GetNext(object))
        out.emplace_back(static_cast<gcEntity*>(object));
}

}  // namespace

// Appends to out without clearing it, first from the map itself and then from its two region
// slots. False means that there is no map; a map without entities gives true.
bool gcEntityAction::CollectMapEntities(std::vector<cHandleT<gcEntity>>& out) {
    const gcMap* map = gcMap::Get();
    if (!map) return false;
    CollectGroup(map, out);
    for (int slot = 0; slot < 2; ++slot) CollectGroup(map->GetLoadedRegion(slot), out);
    return true;
}

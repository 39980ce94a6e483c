/*
 * Turns network ids and handles into live objects and printable names, with a fallback text where
 * there is no object or no name.
 */
#include "gcgamecore/gcentity/gcentitymsgtext.h"

#include "ccore/cdynamiccast.h"
#include "ccore/cmanager.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"

namespace {

const char* NameOf(const cObject* object, const char* missing) {
    return object && object->GetName() ? object->GetName() : missing;
}

}  // namespace

cHandle gcEntityMsgText::Find(uint32_t id) {
    cHandle handle;
    // Id 0, an unknown id and an object that is not networked give an empty handle alike.
    cObject* object = id ? cManager::Find(id) : nullptr;
    handle.Set(object && object->IsNetworked() ? object : nullptr);
    return handle;
}

gcEntity* gcEntityMsgText::FindEntity(uint32_t id) { return DynamicCast<gcEntity>(Find(id).Get()); }

const char* gcEntityMsgText::Name(const cHandle& handle) { return NameOf(handle.Get(), ""); }

const char* gcEntityMsgText::TemplateName(const cHandle& entity, const cHandle& entityTemplate,
                                          const char* missing) {
    // A given template wins over the entity's own, even when it has no name and missing is
    // returned.
    if (const auto* given = DynamicCast<gcEntityTemplate>(entityTemplate.Get()))
        return NameOf(given, missing);
    const auto* e = DynamicCast<gcEntity>(entity.Get());
    return NameOf(e ? e->GetTemplate().Get() : nullptr, missing);
}

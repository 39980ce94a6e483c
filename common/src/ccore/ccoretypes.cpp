#include "ccore/ccoretypes.h"

#include "ccore/cbase.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfactory.h"
#include "ccore/cgroup.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/clistsubscriber.h"
#include "ccore/cnamed.h"
#include "ccore/cobject.h"

namespace {

// Ids are fixed by the files that store them; the order only keeps parents first.
constexpr cTypeAccessor CORE_TYPES[] = {
    &cBase::Type,
    &cNamed::Type,
    &cObject::Type,
    &cGroup::Type,
    &cFactory::Type,
    &cListSubscriber::Type,
    &cLanguageSubscriber::Type,
    &cConfigBase::Type,
};

}  // namespace

const cTypeAccessor* cCoreTypeAccessors(int& count) {
    count = static_cast<int>(sizeof(CORE_TYPES) / sizeof(CORE_TYPES[0]));
    return CORE_TYPES;
}

bool cCoreRegisterTypes() {
    bool all = true;
    for (cTypeAccessor accessor : CORE_TYPES) all = accessor() != nullptr && all;
    return all;
}

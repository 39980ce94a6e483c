#include "gcgamecore/gcentity/gcentitycustomanimation.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcscript/gcobjectpart.h"

cCLASS_TYPE(gcEntityCustomAnimation, "Entity Custom Animation", 406, cObject);
cCLASS_STARTUP(gcEntityCustomAnimationGroup);

#if !defined(KG_FINAL)
void gcEntityCustomAnimation::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcEntityCustomAnimation::Read(cFile& file, cMemPool* pool) {
    return gcObjectPart::Read(*this, file, pool);
}
void gcEntityCustomAnimation::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

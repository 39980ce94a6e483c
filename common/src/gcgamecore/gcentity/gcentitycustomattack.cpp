/*
 * Registers the custom attack classes and passes the writing, reading and copying of an attack to
 * gcObjectPart, which receives the attack itself as its first argument.
 */
#include "gcgamecore/gcentity/gcentitycustomattack.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcscript/gcobjectpart.h"

cCLASS_TYPE(gcEntityCustomAttack, "Entity Custom Attack", 461, cObject);
cCLASS_STARTUP(gcEntityCustomAttackGroup);

#if !defined(KG_FINAL)
void gcEntityCustomAttack::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcEntityCustomAttack::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }
void gcEntityCustomAttack::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

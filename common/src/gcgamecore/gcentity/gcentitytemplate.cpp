#include "gcgamecore/gcentity/gcentitytemplate.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcscript/gcobjectpart.h"

cCLASS_TYPE(gcEntityTemplate, "Entity Template", 142, cObject);
cCLASS_STARTUP(gcEntityTemplateGroup);

#if !defined(KG_FINAL)
void gcEntityTemplate::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcEntityTemplate::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }
void gcEntityTemplate::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

int gcEntityTemplate::FindRelationship(const EntryRef&) const { return -1; }

void gcEntityTemplate::FindRelationshipItem(const EntryRef&, bool, int& slot, int& index) const {
    slot = -1;
    index = -1;
}

cObject* gcEntityTemplate::GetDefaultObject(int, int) const { return nullptr; }
bool gcEntityTemplate::HasCategory(const EntryRef&) const { return false; }
int gcEntityTemplate::GetRelationshipObjects(const EntryRef&, int, cObject**) const { return 0; }

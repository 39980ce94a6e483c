/*
 * Gives desired objects a record that holds the relationship, and default answers of no node, no
 * template and no objects. The text methods build on Describe: GetName calls DescribeAs with the
 * type, which puts the display name of GetObjectType around the description.
 */
#include "gcgamecore/gcscript/gcdesiredobject.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcDesiredObject, "Desired Object", 300,
              cRecord<gcDesiredObject, cBase, gcDesiredObject::VERSION, gcDesiredObject::VERSION,
                      cField<&gcDesiredObject::m_pRelationship>>);
cCLASS_FOREACH(gcDesiredObject);

#if !defined(KG_FINAL)
void gcDesiredObject::GetName(char* out, int size) const {
    cTextWriter text(out, size);
    DescribeAs(text, true);
}
#endif

bool gcDesiredObject::HasNode(const gcEnumerationEntryRef&, bool) const { return false; }

bool gcDesiredObject::QueryTemplate(const gcEnumerationEntryRef&) const { return false; }

int gcDesiredObject::GetNodeObjects(const gcEnumerationEntryRef&, int, cBase**) const { return 0; }

void gcDesiredObject::DescribeAs(cTextWriter& text, bool bWithType) const {
    if (!bWithType) {
        Describe(text);
        return;
    }
    const cType* type = GetObjectType();
    text.Append(type ? type->GetDisplayName() : "???").Append("( ");
    Describe(text);
    text.Append(" )");
}

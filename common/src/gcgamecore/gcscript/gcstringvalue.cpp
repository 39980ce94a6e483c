#include "gcgamecore/gcscript/gcstringvalue.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcStringValue, "String Value", 368,
              cRecord<gcStringValue, cBase, gcStringValue::VERSION, gcStringValue::VERSION>);

void gcStringValue::GetStringRef(gcStringRef& out) const { out = gcStringRef(); }

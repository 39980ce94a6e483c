/*
 * Assigns a string value by copying its text through a stack buffer, which cuts it to
 * ASSIGN_CAPACITY - 1 characters.
 */
#include "gcgamecore/gcscript/gcstringlvalue.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcStringLValue, "String LValue", 369,
              cRecord<gcStringLValue, gcStringValue, gcStringLValue::VERSION, gcStringLValue::VERSION>);

void gcStringLValue::Assign(const gcStringValue& value) {
    char16_t text[ASSIGN_CAPACITY];
    text[0] = 0;
    value.GetText(text, ASSIGN_CAPACITY);
    text[ASSIGN_CAPACITY - 1] = 0;
    SetText(text);
}

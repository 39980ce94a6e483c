#pragma once
// The class pattern of string values: a class derives from gcStringValueT<Class, Base> (Base:
// gcStringValue or gcStringLValue) and declares its constants (TYPE_NAME, DISPLAY_NAME, TYPE_ID,
// VERSION), its members and `struct Record;`, defined after the class as
//
//     struct gcFoo::Record : cRecord<gcFoo, gcStringValue, gcFoo::VERSION, 1, cField<&gcFoo::m_x>> {};
//
// and in its .cpp `cCLASS_STARTUP(gcFoo);` with GetText, SetText (l-values), Describe and, where it
// differs, GetStringRef or Assign. The type record, Write, Read, CopyFrom and ForEach come from
// the record (gcrecordt.h). Frame() and EventParams() are the running script's, null outside one.

#include "gcgamecore/gcscript/gcrecordt.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

template <class Class, class Base>
class gcStringValueT : public gcRecordT<Class, Base> {
public:
    using gcRecordT<Class, Base>::gcRecordT;

protected:
    static gcScriptFrame* Frame() { return gcScriptContext::GetFrame(); }
    static gcEventParams* EventParams() { return gcScriptContext::GetEventParams(); }
};

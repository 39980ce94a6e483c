#pragma once
// The members of the sub-geometry families that add no fields to their base (the model, trail,
// particle-system and shadow configurations, the trail and shadow controllers). Class derives from
// gcSubGeomMemberT<Class, Base> and gives TYPE_NAME, DISPLAY_NAME and TYPE_ID; its type is made
// by id, and its record is a version-1 block (1 only) holding the base's block and nothing else.

#include <cstdint>

#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcrecordt.h"

template <class Class, class Base>
class gcSubGeomMemberT : public gcRecordT<Class, Base> {
public:
    static constexpr uint32_t VERSION = 1;
    struct Record : cRecord<Class, Base, VERSION, VERSION> {};

    using gcRecordT<Class, Base>::gcRecordT;
};

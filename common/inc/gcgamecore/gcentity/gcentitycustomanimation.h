#pragma once
// An animation configuration of its own file, which scripts can play on any entity; it goes on the
// network by its handle.
//
// Type "gcEntityCustomAnimation", "Entity Custom Animation", id 406, parent cObject, in
// "CustomAnimations" with extension "can", flags 5. Unnamed, it takes its animation's name.

#include "ccore/cgroupt.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitycustomobjectt.h"

class gcEntityCustomAnimation
    : public gcEntityCustomObjectT<gcEntityCustomAnimation, gcEntityAnimationConfig> {
public:
    static constexpr const char* TYPE_NAME = "gcEntityCustomAnimation";
    static constexpr const char* DISPLAY_NAME = "Entity Custom Animation";
    static constexpr int TYPE_ID = 406;
    static constexpr const char* TYPE_DIRECTORY = "CustomAnimations";
    static constexpr const char* TYPE_EXTENSION = "can";
    static constexpr uint32_t TYPE_FLAGS = 0x5;

    using gcEntityCustomObjectT::gcEntityCustomObjectT;

    // The configuration's animation; null when it resolves to nothing.
    static const cObject* NameSource(const gcEntityAnimationConfig& config);
};

cGROUP_CLASS(gcEntityCustomAnimationGroup, gcEntityCustomAnimation, 407);

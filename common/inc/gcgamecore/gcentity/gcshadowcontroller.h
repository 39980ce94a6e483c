#pragma once
// The controller of a shadow sub-geometry: the fade of the base and nothing of its own.
//
// Type "gcShadowController", "Shadow Controller", id 491, parent gcSubGeomController, made by id. Its record
// is a version-1 block (1 only) holding the base block.

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcShadowController : public gcSubGeomMemberT<gcShadowController, gcSubGeomController> {
public:
    static constexpr const char* TYPE_NAME = "gcShadowController";
    static constexpr const char* DISPLAY_NAME = "Shadow Controller";
    static constexpr int TYPE_ID = 491;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};

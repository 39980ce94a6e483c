#pragma once
// The controller of a trail sub-geometry: the fade of the base and nothing of its own.
//
// Type "gcGeomTrailController", "GeomTrail Controller", id 596, parent gcSubGeomController, made by id. Its
// record is a version-1 block (1 only) holding the base block.

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcGeomTrailController : public gcSubGeomMemberT<gcGeomTrailController, gcSubGeomController> {
public:
    static constexpr const char* TYPE_NAME = "gcGeomTrailController";
    static constexpr const char* DISPLAY_NAME = "GeomTrail Controller";
    static constexpr int TYPE_ID = 596;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};

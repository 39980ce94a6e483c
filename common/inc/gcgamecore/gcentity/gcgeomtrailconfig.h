#pragma once
// A trail hung on the entity's model; a controllable one gets a gcGeomTrailController.
//
// Type "gcGeomTrailConfig", "GeomTrail", id 597, parent gcEntityGeomConfig, made by id. Its record is a
// version-1 block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcGeomTrailConfig
    : public gcSubGeomMemberT<gcGeomTrailConfig, gcControllerPairT<gcGeomTrailConfig, gcEntityGeomConfig,
                                                                   gcGeomTrailController>> {
public:
    static constexpr const char* TYPE_NAME = "gcGeomTrailConfig";
    static constexpr const char* DISPLAY_NAME = "GeomTrail";
    static constexpr int TYPE_ID = 597;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};

#pragma once
// A shadow hung on the entity's model; a controllable one gets a gcShadowController.
//
// Type "gcShadowConfig", "Shadow", id 490, parent gcEntityGeomConfig, made by id. Its record is a version-1
// block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcshadowcontroller.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcShadowConfig
    : public gcSubGeomMemberT<gcShadowConfig,
                              gcControllerPairT<gcShadowConfig, gcEntityGeomConfig, gcShadowController>> {
public:
    static constexpr const char* TYPE_NAME = "gcShadowConfig";
    static constexpr const char* DISPLAY_NAME = "Shadow";
    static constexpr int TYPE_ID = 490;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};

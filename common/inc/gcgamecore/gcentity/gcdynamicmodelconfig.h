#pragma once
// A second animated model hung on the entity's model; a controllable one gets a gcDynamicModelController.
//
// Type "gcDynamicModelConfig", "Model", id 225, parent gcEntityGeomConfig, made by id. Its record is a
// version-1 block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcDynamicModelConfig
    : public gcSubGeomMemberT<
          gcDynamicModelConfig,
          gcControllerPairT<gcDynamicModelConfig, gcEntityGeomConfig, gcDynamicModelController>> {
public:
    static constexpr const char* TYPE_NAME = "gcDynamicModelConfig";
    static constexpr const char* DISPLAY_NAME = "Model";
    static constexpr int TYPE_ID = 225;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};

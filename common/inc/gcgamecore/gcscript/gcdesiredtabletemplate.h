#pragma once
// A desired object naming a gcTableTemplate: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredTableTemplate", "Desired TableTemplate", id 235, parent gcDesiredObject, made by id. Its
// record is a version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"
#include "gcgamecore/gcscript/gctabletemplate.h"

using gcDesiredTableTemplateHelper = gcDesiredObjectHelperT<gcTableTemplate>;

class gcDesiredTableTemplate
    : public gcDesiredObjectT<gcDesiredTableTemplate, gcDesiredTableTemplateHelper, gcTableTemplate> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredTableTemplate";
    static constexpr const char* DISPLAY_NAME = "Desired TableTemplate";
    static constexpr int TYPE_ID = 235;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};

#pragma once
// A desired object naming a gcUIDialog: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredUIDialog", "Desired UIDialog", id 365, parent gcDesiredObject, made by id. Its record is a
// version-1 block (1 only): the gcDesiredObject record, then the helper's. An initiator that is a
// widget selects its dialog (gcDesiredUIDialogHelper).

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobjectt.h"
#include "gcgamecore/gcui/gcdesireduidialoghelper.h"
#include "gcgamecore/gcui/gcuidialog.h"

class gcDesiredUIDialog : public gcDesiredObjectT<gcDesiredUIDialog, gcDesiredUIDialogHelper, gcUIDialog> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredUIDialog";
    static constexpr const char* DISPLAY_NAME = "Desired UIDialog";
    static constexpr int TYPE_ID = 365;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};

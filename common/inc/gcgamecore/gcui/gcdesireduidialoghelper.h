#pragma once
// The selection of a desired dialog: the generic kinds (gcDesiredObjectHelper), except that an
// initiator that is a widget gives the widget's dialog. The initiator path never reports; every
// other kind reports as the generic helper does ("Action/Evaluation: Selects invalid [Dialog].").
//
// Its record is the generic helper record (version 3).

#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcui/gcuidialog.h"

class gcDesiredUIDialogHelper : public gcDesiredObjectHelperT<gcUIDialog> {
public:
    // The dialog of the selection in the innermost script context; null when none.
    cBase* Resolve(bool bReport) const;
};

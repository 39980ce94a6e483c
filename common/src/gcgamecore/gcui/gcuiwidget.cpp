#include "gcgamecore/gcui/gcuiwidget.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcui/gcuidialog.h"

cCLASS_TYPE(gcUIWidget, "UI Widget", 132, cNamed);

gcUIWidget::~gcUIWidget() {
    if (m_pDialog) m_pDialog->ForgetWidget(this);
}

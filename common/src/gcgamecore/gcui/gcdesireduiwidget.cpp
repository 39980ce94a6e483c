/*
 * Wraps a widget helper as a script object that resolves to a UI widget. Reading, writing,
 * describing and resolving are passed to the helper, while this class adds the versioned record
 * around it, the copying and the visit of its handle.
 */
#include "gcgamecore/gcui/gcdesireduiwidget.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(gcDesiredUIWidget, "Desired UIWidget", 489, gcDesiredObject);

gcDesiredUIWidget& gcDesiredUIWidget::operator=(const gcDesiredUIWidget& source) {
    CopyFrom(&source);
    return *this;
}

#if !defined(KG_FINAL)
void gcDesiredUIWidget::Write(cFile& file) const {
    WriteRecord(file, VERSION, [this](cWriteBlock& block) { m_Helper.Write(block); });
}
#endif

bool gcDesiredUIWidget::Read(cFile& file, cMemPool* pool) {
    return ReadRecord(file, pool, "gcDesiredUIWidget", VERSION,
                      [this](cReadBlock& block) { return m_Helper.Read(block); });
}

bool gcDesiredUIWidget::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                uint32_t options) {
    const bool result = gcDesiredObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // The base class does not know the helper, so the handle of the widget's dialog is visited
    // here; the returned result is still the base's.
    visit.Reference(m_Helper.m_Widget.GetOwnerHandle());
    return result;
}

// A source of another type, null or the object itself changes nothing. Members are copied by hand,
// so a new one must be added here.
void gcDesiredUIWidget::CopyFrom(const cBase* source) {
    const gcDesiredUIWidget* other = DynamicCast<gcDesiredUIWidget>(source);
    if (!other || other == this) return;
    m_pRelationship.Assign(other->m_pRelationship);
    m_Helper = other->m_Helper;
}

cBase* gcDesiredUIWidget::Resolve(bool bReport) const {
    return m_Helper.ResolveWidget(gcUIWidget::Type(), bReport);
}

void gcDesiredUIWidget::Describe(cTextWriter& text) const { m_Helper.Describe(text); }

cType* gcDesiredUIWidget::GetObjectType() const { return gcUIWidget::Type(); }

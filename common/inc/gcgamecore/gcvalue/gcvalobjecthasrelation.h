#pragma once
// Whether the selected object's template declares a relationship, optionally holding an object.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValObjectHasRelation : public gcExpressionT<gcValObjectHasRelation, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValObjectHasRelation";
    static constexpr const char* DISPLAY_NAME = "Object Has Relation";
    static constexpr int TYPE_ID = 320;
    static constexpr uint32_t VERSION = 3;

    explicit gcValObjectHasRelation(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The selection's answer for the entry's relationship (and, with m_bRequireObject, an object held
    // there): an entity selection asks its entity (reported when missing); other kinds and an empty
    // selection give 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<selection>.HasValidObjectInRelation( <entry> )" with m_bRequireObject, else
    // "<selection>.HasRelationSet( <entry> )"; "<none>" for an empty selection.
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcDesiredObject> m_pObject{this};
    gcDesiredEnumerationEntry m_Entry{this};
    bool m_bRequireObject = false;

    struct Record;
};

struct gcValObjectHasRelation::Record
    : cRecord<gcValObjectHasRelation, gcValue, gcValObjectHasRelation::VERSION,
              gcValObjectHasRelation::VERSION, cField<&gcValObjectHasRelation::m_pObject>,
              cField<&gcValObjectHasRelation::m_Entry>, cField<&gcValObjectHasRelation::m_bRequireObject>> {};

#pragma once
// Streams extra entity templates into the running map in the background, in batches whose
// entries are GUIDs named by table cells, and deletes them again.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoObjectLoad : public gcExpressionT<gcDoObjectLoad, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoObjectLoad";
    static constexpr const char* DISPLAY_NAME = "Object Load";
    static constexpr int TYPE_ID = 586;
    static constexpr uint32_t VERSION = 3;

    enum eOperation : int32_t {
        OP_LOAD = 0,        // queue the table cell's entity template into the open batch
        OP_DELETE = 1,      // delete the objects loaded into the group
        OP_BEGIN_LOAD = 2,  // open a batch, the entity hearing of its objects
        OP_END_LOAD = 3,    // close the batch, which the map's loader then loads
    };

    explicit gcDoObjectLoad(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation on the running map (nothing without one); a bad table, row, column or cell is
    // reported. Every path answers 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Object???( ", the group for operations 0 and 1, the table cell for 0, then " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_LOAD;
    cHandleT<gcTableTemplate> m_table;
    // 0 or 1; from version 2 (older records load into group 0).
    gcValueRef m_group{this};
    gcValueRef m_row{this};
    gcValueRef m_column{this};
    // Told of a batch's objects or of a deletion; from version 3.
    gcDesiredEntity m_entity{this};

    struct Record;
};

struct gcDoObjectLoad::Record
    : cRecord<gcDoObjectLoad, gcAction, gcDoObjectLoad::VERSION, 1, cField<&gcDoObjectLoad::m_nOperation>,
              cField<&gcDoObjectLoad::m_table>, cField<&gcDoObjectLoad::m_row>,
              cField<&gcDoObjectLoad::m_column>, cField<&gcDoObjectLoad::m_group, 2>,
              cField<&gcDoObjectLoad::m_entity, 3>> {};

#pragma once
// Where on a camera's screen an entity (or a node, or where a shot meets it) is seen, and how large.

#include <cstdint>

#include "ccore/cname.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValEntityScreenValue : public gcExpressionT<gcValEntityScreenValue, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityScreenValue";
    static constexpr const char* DISPLAY_NAME = "Entity Screen Value";
    static constexpr int TYPE_ID = 364;
    static constexpr uint32_t VERSION = 4;

    explicit gcValEntityScreenValue(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Outputs 0, 1: the screen x, y from the centre; 2, 3: the bounding sphere's width and height in
    // viewport pixels; 4: 1.0 on screen (projected x, y and scaled depth into Temp1-3); 5: the
    // scaled bounding radius. -1.0 without an entity, a camera (but for 5), or for another output.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".Screen???" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    static constexpr uint32_t OUTPUT_WIDTH = 2;
    static constexpr uint32_t OUTPUT_HEIGHT = 3;
    static constexpr uint32_t OUTPUT_ON_SCREEN = 4;
    static constexpr uint32_t OUTPUT_RADIUS = 5;

    gcDesiredEntity m_Entity{this};
    cName m_Node;
    gcDesiredCamera m_Camera{this};
    uint32_t m_nOutput = 0;
    uint32_t m_bLead = 0;
    gcValueRef m_Speed{this};
    // Stored and copied, never evaluated.
    gcValueRef m_Unused{this};
    gcValueRef m_HeightOffset{this};

    struct Record;
};

struct gcValEntityScreenValue::Record
    : cRecord<gcValEntityScreenValue, gcValue, gcValEntityScreenValue::VERSION,
              gcValEntityScreenValue::VERSION, cField<&gcValEntityScreenValue::m_Entity>,
              cField<&gcValEntityScreenValue::m_Node>, cField<&gcValEntityScreenValue::m_Camera>,
              cField<&gcValEntityScreenValue::m_nOutput>, cField<&gcValEntityScreenValue::m_bLead>,
              cField<&gcValEntityScreenValue::m_Speed>, cField<&gcValEntityScreenValue::m_Unused>,
              cField<&gcValEntityScreenValue::m_HeightOffset>> {};

#pragma once
// Sets a text control's text, or one of its text parameters, from a string of a table, a string
// value or a string of a table by position.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcscript/gcdesiredstringtable.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

class gcDoUISetText : public gcUIWidgetActionT<gcDoUISetText, gcUITextControl> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetText";
    static constexpr const char* DISPLAY_NAME = "UI Set Text";
    static constexpr int TYPE_ID = 253;
    static constexpr uint32_t VERSION = 6;

    enum eSource : uint32_t { SOURCE_STRING = 0, SOURCE_VALUE = 1, SOURCE_TABLE = 2 };

    explicit gcDoUISetText(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the control or, for source 2, without the table string; 1.0 otherwise, also when
    // the control refuses the parameter index.
    float Execute() override;
#if !defined(KG_FINAL)
    // "%s.SetText( [%s] )", with "[%i]" after the widget in parameter mode.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nSource = SOURCE_STRING;
    // 1: the parameter of the index, else the whole text.
    uint32_t m_nParamMode = 0;
    gcStringRef m_string;
    cBasePtr<gcStringValue> m_pStringValue{this};
    cBasePtr<gcDesiredStringTable> m_pStringTable{this};
    // Source 0: added to the string's position; source 2: the position in the table.
    gcValueRef m_number{this};
    uint32_t m_nParamIndex = 0;

    struct Record;
};

struct gcDoUISetText::Record
    : cRecord<gcDoUISetText, gcAction, gcDoUISetText::VERSION, 6, cField<&gcDoUISetText::m_nSource>,
              cField<&gcDoUISetText::m_nParamMode>, cField<&gcDoUISetText::m_widget>,
              cField<&gcDoUISetText::m_string>, cField<&gcDoUISetText::m_pStringValue>,
              cField<&gcDoUISetText::m_number>, cField<&gcDoUISetText::m_pStringTable>,
              cField<&gcDoUISetText::m_nParamIndex>> {};

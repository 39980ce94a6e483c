#pragma once
// Whether two selections, of any kind, name the same object.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValObjectCompare : public gcExpressionT<gcValObjectCompare, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValObjectCompare";
    static constexpr const char* DISPLAY_NAME = "Object Compare";
    static constexpr int TYPE_ID = 321;
    static constexpr uint32_t VERSION = 3;

    explicit gcValObjectCompare(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when both give the same object, nothing counting as one (an empty second selection asks
    // whether the first gives nothing); nothing is reported.
    float Execute() override;
#if !defined(KG_FINAL)
    // "( <first> == <second> )", each "<class>( <selection> )" or "<none>".
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcDesiredObject> m_pFirst{this};
    cBasePtr<gcDesiredObject> m_pSecond{this};

    struct Record;
};

struct gcValObjectCompare::Record
    : cRecord<gcValObjectCompare, gcValue, gcValObjectCompare::VERSION, gcValObjectCompare::VERSION,
              cField<&gcValObjectCompare::m_pFirst>, cField<&gcValObjectCompare::m_pSecond>> {};

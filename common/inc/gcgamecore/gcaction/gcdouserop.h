#pragma once
// Sets the number of local users or the default user (the one that user queries with id -1 read).

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoUserOp : public gcExpressionT<gcDoUserOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUserOp";
    static constexpr const char* DISPLAY_NAME = "User Operation";
    static constexpr int TYPE_ID = 648;
    static constexpr uint32_t VERSION = 1;

    enum eOperation : int32_t { OP_SET_NUM_USERS = 0, OP_SET_DEFAULT_USER = 1 };

    explicit gcDoUserOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // A count outside 0..4 ("UserOp: Invalid number of users [%i]") or a user outside 0..3
    // ("UserOp: Invalid user [%i]") is reported and changes nothing. 0.0 in every case.
    float Execute() override;
#if !defined(KG_FINAL)
    // "User.???( " and the value's text, then " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_SET_NUM_USERS;
    gcValueRef m_value{this};

    struct Record;
};

struct gcDoUserOp::Record : cRecord<gcDoUserOp, gcAction, gcDoUserOp::VERSION, 1,
                                    cField<&gcDoUserOp::m_nOperation>, cField<&gcDoUserOp::m_value>> {};

/*
 * Sets the number of users or the current user from a script value. A number out of range is
 * reported and leaves eUser unchanged, and Execute returns 0 in each case, so the result says
 * nothing about success.
 */
#include "gcgamecore/gcaction/gcdouserop.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "eengine/einput/euser.h"

cCLASS_STARTUP(gcDoUserOp);

namespace {

void ReportNumber(const char* format, int32_t number) {
    char message[64];
    std::snprintf(message, sizeof(message), format, static_cast<int>(number));
    cREPORT(message);
}

}  // namespace

float gcDoUserOp::Execute() {
    switch (m_nOperation) {
        case OP_SET_NUM_USERS: {
            const int32_t count = gcValue::ToInt(m_value.GetFloat());
            if (count < 0 || count > eUser::EUSER_MAX_USERS)
                ReportNumber("UserOp: Invalid number of users [%i]", count);
            else
                eUser::SetNumUsers(count);
            break;
        }
        case OP_SET_DEFAULT_USER: {
            const int32_t id = gcValue::ToIndex(m_value.GetFloat());
            // An id has to stay below the maximum, while a count may equal it: with a maximum of
            // 4, the count 4 is valid but the highest id is 3.
            if (id < 0 || id >= eUser::EUSER_MAX_USERS)
                ReportNumber("UserOp: Invalid user [%i]", id);
            else
                eUser::SetCurrentUser(id);
            break;
        }
        default:
            break;
    }
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoUserOp::Describe(cTextWriter& text) const {
    text.Append("User.?\?\?( ");
    m_value.Describe(text);
    text.Append(" )");
}
#endif

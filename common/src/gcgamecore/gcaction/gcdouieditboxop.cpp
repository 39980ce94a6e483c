/*
 * Applies one editing operation to a UI edit box, such as adding text, deleting or moving the
 * cursor. Only the two text operations read m_pText, and only the two cursor operations read
 * m_value. A missing box or text gives 0, while an unlisted operation does nothing and gives 1.
 */
#include "gcgamecore/gcaction/gcdouieditboxop.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

cCLASS_STARTUP(gcDoUIEditBoxOp);

float gcDoUIEditBoxOp::Execute() {
    gcUIEditBox* box = ResolveWidget();
    if (!box) return 0.0f;
    switch (m_nOperation) {
        case OP_APPEND:
        case OP_INSERT: {
            const gcStringValue* value = m_pText.Get();
            if (!value) {
                cREPORT("Action/Evaluation: Selects invalid string value");
                return 0.0f;
            }
            // Off the stack of a deep script; the box copies the text before it returns.
            static char16_t s_text[TEXT_SIZE];
            // The static buffer still holds the text of the previous call, so it is emptied in
            // case GetText writes nothing.
            s_text[0] = u'\0';
            value->GetText(s_text, TEXT_SIZE);
            if (m_nOperation == OP_APPEND)
                box->AppendText(s_text);
            else
                box->InsertText(s_text, -1);
            break;
        }
        case OP_DELETE:
            box->DeleteText(1, -1);
            break;
        case OP_BACKSPACE:
            box->Backspace();
            break;
        case OP_SET_CURSOR:
            box->SetCursor(gcOperation::Index(m_value));
            break;
        case OP_MOVE_CURSOR:
            box->MoveCursor(gcOperation::Int(m_value));
            break;
        default:
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUIEditBoxOp::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    // The escapes matter: two plain question marks followed by an opening parenthesis form a
    // trigraph, which older C++ standards turn into an opening square bracket.
    text.Append(".?\?\?( ");
    if (m_nOperation == OP_APPEND || m_nOperation == OP_INSERT) {
        if (const gcStringValue* value = m_pText.Get()) {
            char name[128];
            value->GetName(name, sizeof(name));
            text.Append(name);
        } else {
            text.Append("<none>");
        }
    } else if (m_nOperation == OP_SET_CURSOR || m_nOperation == OP_MOVE_CURSOR) {
        m_value.Describe(text);
    }
    text.Append(" )");
}
#endif

/*
 * Gives expressions default answers for parameters and action lists, and turns a tree of them into
 * one line of text. DescribeLine calls itself for each parameter, while the flags of GetFlags
 * decide on brackets and on whether the node's own text stands before the parameters or behind the
 * first one.
 */
#include "gcgamecore/gcscript/gcexpression.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

cCLASS_NOCOPY(gcExpression, "Expression", 106, cRecord<gcExpression, cBase, 1, 1>);

#if !defined(KG_FINAL)
gcExpression* gcExpression::GetParam(int) const { return nullptr; }
void gcExpression::SetParam(int, gcExpression*) {}
gcExpression* gcExpression::GetActionList(int) const { return nullptr; }
void gcExpression::SetActionList(int, gcExpression*) {}

const char* gcExpression::GetParamSeparator(int nIndex) const {
    // The first parameter has nothing before it to be separated from, and infix nodes are
    // separated by their own text.
    return (GetFlags() & DF_FUNCTION) && nIndex > 0 ? ", " : "";
}

void gcExpression::Describe(cTextWriter& text) const { text.Append(GetType()->GetDisplayName()); }

void gcExpression::DescribeLine(cTextWriter& text) const {
    const int flags = GetFlags();
    const int count = GetNumParams();
    // Without parameters the node's text stands alone, with no brackets.
    if ((flags & DF_NAME_ONLY) || count == 0) {
        Describe(text);
        return;
    }
    if (flags & DF_FUNCTION) Describe(text);
    if (flags & DF_OPEN) {
        text.Append("( ");
    } else if (flags & DF_BLANK) {
        text.Append(" ");
    }
    int printed = 0;
    for (int i = 0; i < count; ++i) {
        const gcExpression* param = GetParam(i);
        // A missing parameter shows the placeholder text; if that is null too, the parameter is
        // skipped together with its separator.
        const char* empty = param ? nullptr : GetEmptyParamText();
        if (param || empty) {
            text.Append(GetParamSeparator(i));
            if (param)
                param->DescribeLine(text);
            else
                text.Append(empty);
            ++printed;
        }
        // Infix style: the node's own text stands after the first param, also when it is empty.
        if (!(flags & DF_FUNCTION) && i == 0) {
            text.Append(" ");
            Describe(text);
            text.Append(" ");
        }
    }
    // The opening bracket already brought a blank, so an empty list closes without another: "Name(
    // )" against "Name( a, b )".
    if (flags & DF_CLOSE) text.Append(printed > 0 ? " )" : ")");
}
#endif

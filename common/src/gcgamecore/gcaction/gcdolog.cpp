/*
 * Builds a log line from a fixed text and up to three script values and sends it to the info log
 * or the assertion report, as the level says. At comment level, running it does nothing and it
 * serves as a remark in the script listing. Execute and DescribeLine stop at the first empty
 * parameter, so a gap hides those after it.
 */
#include "gcgamecore/gcaction/gcdolog.h"

#include "ccore/cassert.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"

cCLASS_STARTUP(gcDoLog);

const char* gcDoLog::Text() const { return m_text.GetSize() > 0 ? m_text.GetData() : ""; }

gcValue* gcDoLog::Param(int i) const {
    switch (i) {
        case 0:
            return m_pParam0.Get();
        case 1:
            return m_pParam1.Get();
        case 2:
            return m_pParam2.Get();
        default:
            return nullptr;
    }
}

// Text hands out the raw array as a C string, so the terminator has to be in it. One already there
// is not doubled, and an empty array stays empty.
void gcDoLog::TerminateText() {
    const int size = m_text.GetSize();
    if (size > 0 && m_text[size - 1] != '\0') m_text.Add('\0');
}

float gcDoLog::Execute() {
    if (m_nLevel == LEVEL_COMMENT) return 0.0f;
    cFixedString message;
    // The text "Speed" with the values 2 and 0.5 becomes "Log: Speed: 2, 0.5".
    message.Format("Log: %s", *Text() ? Text() : "???");
    for (int i = 0; i < MAX_PARAMS; ++i) {
        gcValue* value = Param(i);
        if (!value) break;
        // The values are executed whether or not the level prints the message, so their side
        // effects do not depend on it.
        message.AppendFormat(i == 0 ? ": %g" : ", %g", static_cast<double>(value->Execute()));
    }
    if (m_nLevel == LEVEL_INFO)
        cLogInfo("%s", message.c_str());
    else if (m_nLevel == LEVEL_WARNING)
        cREPORT(message.c_str());
    return 1.0f;
}

#if !defined(KG_FINAL)
int gcDoLog::GetFlags() const {
    // Matches Describe, which leaves the parenthesis open exactly when there is a first parameter.
    return m_nLevel != LEVEL_COMMENT && Param(0) ? DF_CLOSE | DF_FUNCTION : DF_FUNCTION;
}

void gcDoLog::Describe(cTextWriter& text) const {
    if (m_nLevel == LEVEL_COMMENT) {
        text.Append("// ");
        text.Append(Text());
        return;
    }
    text.Append("?\?\?( \"");
    text.Append(Text());
    text.Append(Param(0) ? "\", " : "\" )");
}

void gcDoLog::DescribeLine(cTextWriter& text) const {
    Describe(text);
    // Without parameters Describe has already closed the call, and a comment has nothing to close.
    if (m_nLevel == LEVEL_COMMENT || !Param(0)) return;
    for (int i = 0; i < MAX_PARAMS && Param(i); ++i) {
        if (i > 0) text.Append(", ");
        Param(i)->DescribeLine(text);
    }
    text.Append(" )");
}
#endif

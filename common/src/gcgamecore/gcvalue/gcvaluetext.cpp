/*
 * Bounded conversion of text between 8-bit and 16-bit characters, plus debug descriptions of
 * string values; size counts elements including the terminator, and null text gives an empty
 * string.
 */
#include "gcgamecore/gcvalue/gcvaluetext.h"

void gcWidenText(char16_t* out, int size, const char* text) {
    if (!out || size < 1) return;
    int i = 0;
    // The unsigned char step avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    if (text)
        for (; text[i] && i < size - 1; ++i) out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

void gcNarrowText(char* out, int size, const char16_t* text) {
    if (!out || size < 1) return;
    int i = 0;
    if (text)
        for (; text[i] && i < size - 1; ++i) out[i] = text[i] > 0xFF ? '?' : char(text[i]);
    out[i] = 0;
}

#if !defined(KG_FINAL)
void gcDescribeString(cTextWriter& text, const gcStringValue* value) {
    if (value)
        value->Describe(text);
    else
        text.Append("<none>");
}

void gcDescribeStatsTracking(cTextWriter& text, const gcStringValue* field) {
    text.Append("StatsTracking.???");
    if (!field) return;
    text.Append("[");
    field->Describe(text);
    text.Append("]");
}
#endif

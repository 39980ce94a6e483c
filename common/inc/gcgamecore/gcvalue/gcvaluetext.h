#pragma once
// Text conversions of the string values. Texts kept by profiles, players, users and the network
// are 8-bit: widened byte by byte (as 0..255), and narrowed with characters above 0xFF as "?"
// so that none ends a name early.

#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

// The 8-bit text into out, at most size - 1 characters and a terminator; nothing for size < 1.
void gcWidenText(char16_t* out, int size, const char* text);
// The 16-bit text into out, at most size - 1 characters and a terminator; nothing for size < 1.
void gcNarrowText(char* out, int size, const char16_t* text);
#if !defined(KG_FINAL)
// The string value's editor text, or "<none>" without one.
void gcDescribeString(cTextWriter& text, const gcStringValue* value);
// "StatsTracking.???", then "[", the field's editor text and "]" when there is a field.
void gcDescribeStatsTracking(cTextWriter& text, const gcStringValue* field);
#endif

/*
 * Registers a number value and writes its stored float as text with three decimals, so 0.5 reads
 * 0.500.
 */
#include "gcgamecore/gcvalue/gcvalnumber.h"

#include <cstdio>

cCLASS_STARTUP(gcValNumber);

#if !defined(KG_FINAL)
void gcValNumber::Describe(cTextWriter& text) const {
    char number[64];
    std::snprintf(number, sizeof(number), "%.3f", double(m_fValue));
    text.Append(number);
}
#endif

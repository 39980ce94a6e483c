/*
 * Turns the language value into an index and widens that language's native name into the caller's
 * buffer; the description shows the same value as an argument.
 */
#include "gcgamecore/gcvalue/gclanguagestrings.h"

#include "ccore/clanguage.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcLanguageStrings);

void gcLanguageStrings::GetText(char16_t* out, int size) const {
    gcWidenText(out, size, cLanguage::GetNativeName(gcValue::ToIndex(m_pLanguage.GetFloat())));
}

#if !defined(KG_FINAL)
void gcLanguageStrings::Describe(cTextWriter& text) const {
    text.Append("LanguageName( ");
    m_pLanguage.Describe(text);
    text.Append(" )");
}
#endif

#pragma once
// The user's interface language.

#include "win32/wintypes.h"

using LANGID = WORD;

// A language id holds the primary language in its low 10 bits and the sub-language above them.
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3FF)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
#define MAKELANGID(primary, sub) \
    (static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))

#define SUBLANG_DEFAULT 0x01

#define LANG_CHINESE 0x04
#define LANG_DANISH 0x06
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0A
#define LANG_FRENCH 0x0C
#define LANG_ITALIAN 0x10
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define LANG_DUTCH 0x13
#define LANG_SWEDISH 0x1D

// The user's language: the one a test set, else the language of the POSIX locale (LC_ALL,
// LC_MESSAGES, then LANG; "de_DE.UTF-8" gives German), else English.
LANGID GetUserDefaultLangID();

// Test hook: GetUserDefaultLangID returns this id from now on; 0 goes back to the locale.
void PlatSetUserDefaultLangID(LANGID id);

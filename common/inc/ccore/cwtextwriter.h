#pragma once
// The bounded writer of 16-bit text (see cTextWriterBase).

#include "ccore/ctextwriterbase.h"

using cwTextWriter = cTextWriterBase<char16_t>;

#pragma once
// The bounded writer of narrow text (see cTextWriterBase).

#include "ccore/ctextwriterbase.h"

using cTextWriter = cTextWriterBase<char>;

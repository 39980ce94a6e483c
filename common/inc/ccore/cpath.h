#pragma once
// Splitting paths; both separators count.

class cFixedString;

// The path up to its last '\' or '/' (not looking at the first character), without it; empty when
// there is none. Cut to 255 characters. Returns the out text.
const char* cPathGetDirectory(const char* path, cFixedString* out);
// The file name after the last '\', '/' or ':' without its last extension; empty for a null or
// empty path. Returns the out text.
const char* cPathGetFileTitle(const char* path, cFixedString* out);

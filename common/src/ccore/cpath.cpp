/*
 * Cuts the directory or the bare file title out of a path by scanning back from its end, and
 * copies that part into the caller's fixed string.
 */
#include "ccore/cpath.h"

#include "ccore/cfixedstring.h"
#include "ccore/cstrutil.h"

namespace {

// Copies count characters of text, cut to what the fixed string holds.
const char* CopyPart(cFixedString* out, const char* text, int count) {
    int size = count + 1 < cFixedString::cFIXEDSTRING_SIZE ? count + 1 : cFixedString::cFIXEDSTRING_SIZE;
    cStrCopyN(out->GetBuffer(), text, size);
    return out->c_str();
}

}  // namespace

const char* cPathGetDirectory(const char* path, cFixedString* out) {
    int length = cStrLength(path);
    int cut = length - 1;
    while (cut > 0 && path[cut] != '\\' && path[cut] != '/') --cut;
    // "a/b/c.txt" is cut at 3 and gives "a/b"; a path without a separator gives an empty string.
    return CopyPart(out, path, cut > 0 ? cut : 0);
}

const char* cPathGetFileTitle(const char* path, cFixedString* out) {
    int length = cStrLength(path);
    int start = length, dot = -1;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':') {
        --start;
        // Scanning backwards, the first dot met is the last one: "a.tar.gz" gives "a.tar".
        if (dot < 0 && path[start] == '.') dot = start;
    }
    int end = dot >= 0 ? dot : length;
    return CopyPart(out, path ? path + start : path, end - start);
}

#pragma once
// The source-path text of a file as assertions and allocation tags show it:
// root-relative, backslashes, no extension ("common\src\ccore\cstrutil").
// Built at compile time from __FILE__; the build maps the source root away.

#include <cstddef>

namespace cDetail {
template <std::size_t N>
struct cSourcePathText {
    char s[N]{};
    constexpr cSourcePathText(const char (&file)[N]) {
        std::size_t start = 0;
        for (std::size_t i = 0; i + 1 < N; ++i) {  // keep from the last module root on
            if (file[i] == '/' || file[i] == '\\') {
                if (IsRoot(file + i + 1)) start = i + 1;
            }
        }
        std::size_t end = N - 1, dot = end;
        for (std::size_t i = start; i < end; ++i) {
            if (file[i] == '.') dot = i;
            if (file[i] == '/' || file[i] == '\\') dot = end;
        }
        std::size_t o = 0;
        for (std::size_t i = start; i < dot; ++i) s[o++] = file[i] == '/' ? '\\' : file[i];
        s[o] = 0;
    }
    static constexpr bool Starts(const char* p, const char* root) {
        while (*root)
            if (*p++ != *root++) return false;
        return true;
    }
    static constexpr bool IsRoot(const char* p) {
        return Starts(p, "common/") || Starts(p, "dtw/") || Starts(p, "pc/") || Starts(p, "platform/") ||
               Starts(p, "app/") || Starts(p, "tools/") || Starts(p, "tests/");
    }
};
template <cSourcePathText T>
inline constexpr cSourcePathText<sizeof(T.s)> cSourcePathValue = T;
}  // namespace cDetail

#define cSOURCE_FILE (::cDetail::cSourcePathValue<::cDetail::cSourcePathText(__FILE__)>.s)

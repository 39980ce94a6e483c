/*
 * Writes a tree of named keys and typed values as lines of text and reads it back, with the
 * lookups both rely on. Parsing goes line by line: the first character decides between section and
 * value, and the section last opened receives the values below it. A step that fails returns a
 * reason text, which is counted and perhaps recorded, and parsing moves on to the next line.
 * Children are found by binary search, so new ones must go in through AddChild, which keeps them
 * in case-insensitive order.
 */
#include "winregfile.h"

#include <algorithm>
#include <cstring>

#include "win32/winreg.h"

namespace {

// The first line must equal this exactly, letter case and spacing included; only a trailing
// carriage return is forgiven.
constexpr const char* HEADER = "KelgrinRegistry 1";
// Error texts kept per parse; the count goes on past it.
constexpr size_t MAX_ERROR_TEXTS = 20;

// Folds ASCII letters alone and ignores the locale, so the order of a stored tree does not depend
// on the machine's language. Bytes above 127 are left as they are.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Case-insensitive order of names.
bool NameLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    // When one name is the start of the other the shorter sorts first, so "Video" comes before
    // "Video2".
    return a.size() < b.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char HEX[] = "0123456789ABCDEF";

void AppendHexByte(std::string* out, unsigned char c) {
    out->push_back(HEX[c >> 4]);
    out->push_back(HEX[c & 15]);
}

// '%' is escaped so that decoding is unambiguous, and '"' so that the first raw quote after an
// opening one ends the text. A percent sign, byte 0x25, becomes "%25".
void AppendEscaped(std::string* out, const std::string& text) {
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '%' || c == '"') {
            out->push_back('%');
            AppendHexByte(out, c);
        } else {
            out->push_back(ch);
        }
    }
}

// Undoes AppendEscaped on [begin, end); false for a control character, a raw '"', a bad escape or
// an escaped NUL (names and strings never hold one).
bool Unescape(const std::string& line, size_t begin, size_t end, std::string* out) {
    out->clear();
    for (size_t i = begin; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '%') {
            // An escape needs three characters from i on; "%4" at the end leaves only two and is
            // refused.
            if (end - i < 3) return false;
            int hi = HexDigit(line[i + 1]), lo = HexDigit(line[i + 2]);
            // HexDigit gives -1 for a bad digit, and the OR of both digits is zero only for "%00".
            if (hi < 0 || lo < 0 || (hi | lo) == 0) return false;
            out->push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c < 0x20 || c == 0x7F || c == '"') {
            return false;
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
    return true;
}

// path is one buffer shared by the whole recursion: each level appends a child's name and cuts it
// off again, so it is unchanged when the call returns.
void AppendKey(std::string* out, const PlatRegKey& key, std::string& path) {
    out->push_back('[');
    AppendEscaped(out, path);
    out->append("]\n");
    for (const PlatRegValue& v : key.values) {
        out->push_back('"');
        AppendEscaped(out, v.name);
        out->append("\"=");
        // The text form is used only when the first NUL is also the last byte. "ab" plus a
        // terminator becomes sz:"ab", while text without a terminator or with a NUL inside goes
        // out as hex(1), so its exact bytes survive.
        bool text = v.type == REG_SZ && !v.data.empty() && v.data.find('\0') == v.data.size() - 1;
        if (v.type == REG_DWORD && v.data.size() == 4) {
            out->append("dword:");
            // The bytes are stored lowest first and written highest first: 00 04 00 00 becomes
            // dword:00000400.
            for (int i = 3; i >= 0; --i) AppendHexByte(out, static_cast<unsigned char>(v.data[i]));
        } else if (text) {
            out->append("sz:\"");
            AppendEscaped(out, v.data.substr(0, v.data.size() - 1));
            out->push_back('"');
        } else {
            out->append("hex(" + std::to_string(v.type) + "):");
            for (char c : v.data) AppendHexByte(out, static_cast<unsigned char>(c));
        }
        out->push_back('\n');
    }
    for (const PlatRegKey& child : key.children) {
        size_t length = path.size();
        if (!path.empty()) path.push_back('\\');
        path += child.name;
        out->push_back('\n');
        AppendKey(out, child, path);
        path.resize(length);
    }
}

class Parser {
public:
    Parser(PlatRegKey* root, std::vector<std::string>* errors) : m_pRoot(root), m_pErrors(errors) {}

    size_t Run(const std::string& text);

private:
    void Line(const std::string& line);
    const char* Section(const std::string& line);
    const char* Value(const std::string& line);
    const char* Data(const std::string& line, size_t pos, DWORD* type, std::string* data);
    void Fail(const char* reason);

    PlatRegKey* m_pRoot;
    std::vector<std::string>* m_pErrors;
    // Points into the tree's vectors. It stays valid while values are set, because only Section
    // adds keys, and Section looks the key up afresh from the root.
    PlatRegKey* m_pKey = nullptr;  // the section being read; null after a bad one
    bool m_bInBadSection = false;
    size_t m_nLine = 0;
    size_t m_nProblems = 0;
};

void Parser::Fail(const char* reason) {
    ++m_nProblems;
    // The cap looks at the size of the caller's vector, so texts already in it use up room too. A
    // null vector still gets the problems counted.
    if (m_pErrors && m_pErrors->size() < MAX_ERROR_TEXTS)
        m_pErrors->push_back("line " + std::to_string(m_nLine) + ": " + reason);
}

size_t Parser::Run(const std::string& text) {
    *m_pRoot = PlatRegKey();
    // Empty text is an empty tree with no problems, not a missing header.
    if (text.empty()) return 0;
    size_t pos = 0;
    // With "<=", text that ends in a newline yields one last empty line, which Line ignores; pos
    // then passes the size and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++m_nLine;
        if (m_nLine == 1 && line != HEADER) {
            Fail("not a registry file (unknown header)");
            return m_nProblems;
        }
        if (m_nLine > 1) Line(line);
        pos = end + 1;
    }
    return m_nProblems;
}

void Parser::Line(const std::string& line) {
    if (line.empty() || line[0] == ';') return;
    const char* reason = nullptr;
    if (line[0] == '[') {
        reason = Section(line);
        // Only a section line changes this flag, so comments and unreadable lines in between leave
        // the current section open.
        m_bInBadSection = reason != nullptr;
    } else if (line[0] == '"') {
        // Values of a bad section were already accounted for with it.
        if (m_bInBadSection) return;
        reason = m_pKey ? Value(line) : "value outside a key";
    } else {
        reason = "unreadable line";
    }
    if (reason) Fail(reason);
}

const char* Parser::Section(const std::string& line) {
    // Cleared first, so that each early return below leaves no key for values to land in.
    m_pKey = nullptr;
    if (line.size() < 2 || line.back() != ']') return "unterminated key name";
    std::vector<std::string> names;
    size_t begin = 1, end = line.size() - 1;
    // For "[]" begin equals end at once, no names are collected and the root itself is chosen.
    while (begin < end) {
        size_t stop = line.find('\\', begin);
        if (stop == std::string::npos || stop > end) stop = end;
        std::string name;
        if (!Unescape(line, begin, stop, &name) || name.empty()) return "bad key name";
        if (name.size() > PLAT_REG_MAX_KEY_NAME) return "key name too long";
        // The path is split at raw backslashes before unescaping, so a backslash found here came
        // from an escape and would blur the path's levels.
        if (name.find('\\') != std::string::npos) return "bad key name";
        names.push_back(name);
        if (names.size() > PLAT_REG_MAX_DEPTH) return "key path too deep";
        if (stop == end) break;
        begin = stop + 1;
        // Catches a trailing separator: in "[A\]" end is 3, the separator is at 2 and begin
        // becomes 3. The loop would otherwise end and accept it as "[A]".
        if (begin == end) return "bad key name";
    }
    PlatRegKey* key = m_pRoot;
    // Keys are made only after the whole path has passed, so a bad section leaves no partial
    // branch. A section that appears twice reopens the same key.
    for (const std::string& name : names) key = &key->AddChild(name);
    m_pKey = key;
    return nullptr;
}

const char* Parser::Value(const std::string& line) {
    // A quote within a name is written as an escape, so the first raw quote closes it. An empty
    // name is accepted.
    size_t close = line.find('"', 1);
    if (close == std::string::npos) return "unterminated value name";
    std::string name;
    if (!Unescape(line, 1, close, &name)) return "bad value name";
    if (name.size() > PLAT_REG_MAX_VALUE_NAME) return "value name too long";
    // This check also guarantees that close + 2 is at most the line's length, which the substr in
    // Data needs in order not to throw.
    if (close + 1 >= line.size() || line[close + 1] != '=') return "missing '=' after the value name";
    DWORD type = 0;
    std::string data;
    // Type and bytes are gathered in locals, so a bad line leaves an earlier value of that name
    // untouched; a good one replaces it.
    if (const char* reason = Data(line, close + 2, &type, &data)) return reason;
    m_pKey->SetValue(name, type, data);
    return nullptr;
}

const char* Parser::Data(const std::string& line, size_t pos, DWORD* type, std::string* data) {
    std::string rest = line.substr(pos);
    if (rest.rfind("dword:", 0) == 0) {
        // Six characters of prefix and exactly eight digits; a shortened "dword:400" is refused.
        if (rest.size() != 14) return "bad dword";
        uint32_t value = 0;
        for (size_t i = 6; i < 14; ++i) {
            int d = HexDigit(rest[i]);
            if (d < 0) return "bad dword";
            value = value << 4 | static_cast<uint32_t>(d);
        }
        *type = REG_DWORD;
        // Stores the lowest byte first whatever the machine's byte order: 0x400 becomes 00 04 00
        // 00, the layout AppendKey expects.
        for (int i = 0; i < 4; ++i) data->push_back(static_cast<char>(value >> (8 * i)));
        return nullptr;
    }
    if (rest.rfind("sz:\"", 0) == 0) {
        // A bare sz:" has four characters and its last one is the opening quote; without the
        // length check it would pass as an empty string.
        if (rest.size() < 5 || rest.back() != '"') return "unterminated string";
        if (!Unescape(rest, 4, rest.size() - 1, data)) return "bad string";
        // The terminator added below counts towards the limit.
        if (data->size() + 1 > PLAT_REG_MAX_VALUE_SIZE) return "value too large";
        data->push_back('\0');
        *type = REG_SZ;
        return nullptr;
    }
    if (rest.rfind("hex(", 0) != 0) return "unknown value form";
    size_t close = rest.find("):", 4);
    // Allows one to ten digits. Ten digits cannot overflow the 64-bit sum, so the range check
    // after the loop is reliable.
    if (close == std::string::npos || close == 4 || close > 14) return "bad value type";
    uint64_t t = 0;
    for (size_t i = 4; i < close; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return "bad value type";
        t = t * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
    if (t > 0xFFFFFFFFu) return "bad value type";
    size_t digits = rest.size() - close - 2;
    // An even count also keeps rest[i + 1] in range in the loop below. No digits at all is valid
    // and gives a value with empty data.
    if (digits % 2) return "odd number of hex digits";
    if (digits / 2 > PLAT_REG_MAX_VALUE_SIZE) return "value too large";
    for (size_t i = close + 2; i < rest.size(); i += 2) {
        int hi = HexDigit(rest[i]), lo = HexDigit(rest[i + 1]);
        if (hi < 0 || lo < 0) return "bad hex digit";
        data->push_back(static_cast<char>(hi * 16 + lo));
    }
    *type = static_cast<DWORD>(t);
    return nullptr;
}

}  // namespace

bool PlatRegNamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int PlatRegKey::FindChildIndex(const std::string& childName) const {
    // Finds the first child not less than the name, which is either the match or the place where
    // it would stand; hence the equality test that follows. Both tests must fold letters in the
    // same way.
    auto it = std::lower_bound(children.begin(), children.end(), childName,
                               [](const PlatRegKey& k, const std::string& n) { return NameLess(k.name, n); });
    if (it == children.end() || !PlatRegNamesEqual(it->name, childName)) return -1;
    return static_cast<int>(it - children.begin());
}

PlatRegKey* PlatRegKey::FindChild(const std::string& childName) {
    int i = FindChildIndex(childName);
    return i < 0 ? nullptr : &children[static_cast<size_t>(i)];
}

// The returned reference, like pointers to the other children, can go stale at the next insertion
// into this key. An existing child keeps its first spelling.
PlatRegKey& PlatRegKey::AddChild(const std::string& childName, bool* created) {
    auto it = std::lower_bound(children.begin(), children.end(), childName,
                               [](const PlatRegKey& k, const std::string& n) { return NameLess(k.name, n); });
    bool found = it != children.end() && PlatRegNamesEqual(it->name, childName);
    if (created) *created = !found;
    if (found) return *it;
    PlatRegKey key;
    key.name = childName;
    return *children.insert(it, std::move(key));
}

PlatRegValue* PlatRegKey::FindValue(const std::string& valueName) {
    // A linear search, because values stay in the order they were set.
    for (PlatRegValue& v : values)
        if (PlatRegNamesEqual(v.name, valueName)) return &v;
    return nullptr;
}

void PlatRegKey::SetValue(const std::string& valueName, DWORD type, const std::string& data) {
    PlatRegValue* v = FindValue(valueName);
    if (!v) {
        values.push_back({valueName, 0, {}});
        v = &values.back();
    }
    v->type = type;
    v->data = data;
}

std::string PlatRegSerialize(const PlatRegKey& root) {
    std::string out = HEADER;
    out.push_back('\n');
    std::string path;
    if (!root.values.empty()) AppendKey(&out, root, path);
    for (const PlatRegKey& child : root.children) {
        path = child.name;
        out.push_back('\n');
        AppendKey(&out, child, path);
    }
    return out;
}

size_t PlatRegParse(const std::string& text, PlatRegKey* root, std::vector<std::string>* errors) {
    // A fresh Parser for each call starts the line number and problem count at zero.
    return Parser(root, errors).Run(text);
}

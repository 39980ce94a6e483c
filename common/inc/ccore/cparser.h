#pragma once
// A forward-only cursor over a zero-terminated narrow text, with the primitive steps that small
// grammars are built from (the XML reader, the placeholders of script format strings). It never
// allocates and never copies the text, which the caller keeps unchanged while the parser is used.
//
// A character set is a zero-terminated string of characters; a null set is the empty set and the
// zero character is in no set. No step moves the cursor past the terminating zero: at the end of the
// text every step gives 0 or false.

class cParser {
public:
    // The whitespace set used throughout the system.
    static constexpr const char* WHITESPACE = " \t\r\n";

    // A terminator given as a literal rather than as a set of characters (the second Value form).
    struct cLiteral {
        explicit cLiteral(const char* s) : m_sText(s) {}
        const char* m_sText;
    };

    // Cursor on the first character of text; with bNoCase literals match with A-Z folded to a-z.
    cParser(const char* text, bool bNoCase);

    // True when set is not null and holds c; 0 is in no set.
    static bool IsCharacterInSet(char c, const char* set) {
        if (c == 0 || set == nullptr) return false;
        for (; *set; ++set)
            if (*set == c) return true;
        return false;
    }

    // Moves the cursor past every character of the set.
    void SkipCharacters(const char* set);
    // Skips the skip set (kept even on failure), then matches literal: anchored, only at the cursor;
    // otherwise at its first occurrence further on. On success the cursor is behind the match.
    // An empty literal matches at once.
    bool MatchString(const char* literal, const char* skip, bool bAnchored);
    // Skips the skip set, then moves just behind the next character of set and returns it; 0 (cursor
    // left after the skip) when none follows.
    char SkipToCharacter(const char* set, const char* skip);
    // Skips the skip set, then copies characters up to the first one of terminators, which is
    // returned and left under the cursor; 0 at the end of the text. The value keeps its first
    // size - 1 characters (the truncation assertion reports a longer one; the cursor still ends on
    // the terminator) and is always terminated. A size below 1 is refused with the assertion.
    char Value(char* buffer, int size, const char* terminators, const char* skip);
    // As above, up to the first occurrence of the literal, which is consumed and not part of the
    // value; true when it was found, false at the end of the text.
    bool Value(char* buffer, int size, cLiteral terminator, const char* skip);

    // The character at cursor + offset, 0 outside the text; no movement.
    char Peek(int offset = 0) const { return offset == 0 ? *m_pCursor : PeekAway(offset); }
    // Moves one character on unless at the end; the character now under the cursor (0 at the end).
    char Advance() {
        if (*m_pCursor == 0) return 0;
        return *++m_pCursor;
    }
    // The current character, moving past it; 0 at the end, where the cursor stays.
    char GetCharacter() {
        const char c = *m_pCursor;
        if (c != 0) ++m_pCursor;
        return c;
    }

private:
    char PeekAway(int offset) const;
    // The first character of set at or after p, else the terminator.
    static const char* FindCharacter(const char* p, const char* set);
    static const char* FindCharacterSlow(const char* p, const char* set);
    // First position at or after p where literal starts, or null when the text ends first.
    const char* FindLiteral(const char* p, const char* literal) const;
    // True when literal stands at p (folded when the parser ignores case).
    bool MatchAt(const char* p, const char* literal) const;
    // Copies [from, to) into buffer, cut to size - 1 characters with the truncation assertion.
    static void CopyValue(char* buffer, int size, const char* from, const char* to);
    // Refuses a buffer without room for its terminator.
    static bool CheckBuffer(const char* buffer, int size);

    bool m_bNoCase;
    const char* m_pStart;
    const char* m_pCursor;
};

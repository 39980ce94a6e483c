#pragma once
// Reads a command's arguments from its text, one at a time. After each read the cursor is past the
// rest of the word and the blanks that follow.

class cFixedString;

class cCommandArgs {
public:
    // Starts at the first argument of the text (null reads as empty).
    explicit cCommandArgs(const char* text);

    // An integer as "%i" reads it (decimal, 0x hex or 0 octal, saturated); false and 0 when the word
    // does not start with one.
    bool ReadInt(int* value);
    // A float as "%f" reads it; false and 0 when the word does not start with one.
    bool ReadFloat(float* value);
    // A quoted text without its quotes (to the closing quote or the end) or the characters up to the next
    // blank, cut to 255 characters; false at the end of the text.
    bool ReadWord(cFixedString* word);
    // True when no argument is left.
    bool IsDone() const { return *m_pCursor == 0; }

private:
    void SkipWord();
    void SkipBlanks();

    const char* m_pCursor;
};

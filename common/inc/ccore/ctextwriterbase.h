#pragma once
// A bounded writer of text into a caller's buffer of size characters: it keeps the text
// terminated and never writes at or beyond buffer + size, so one character always stays for the
// terminator and what does not fit is dropped. Instanced for narrow (cTextWriter) and 16-bit
// (cwTextWriter) characters.

template <class C>
class cTextWriterBase {
public:
    // Writes from the start of buffer (what it holds stays until written over); a size below 1
    // leaves nothing writable.
    cTextWriterBase(C* buffer, int size) : m_pCursor(buffer), m_pEnd(size > 0 ? buffer + size : buffer) {}

    // Appends what fits of text (nothing for null), then the terminator.
    cTextWriterBase& Append(const C* text) {
        if (text != nullptr)
            for (; *text && m_pCursor + 1 < m_pEnd; ++text) *m_pCursor++ = *text;
        Terminate();
        return *this;
    }
    // Appends c when it fits, then the terminator.
    cTextWriterBase& Append(C c) {
        if (c != 0 && m_pCursor + 1 < m_pEnd) *m_pCursor++ = c;
        Terminate();
        return *this;
    }
    // Moves over text that other code wrote at the cursor, up to the last writable place, and
    // terminates there.
    cTextWriterBase& MoveToTerminator() {
        while (m_pCursor + 1 < m_pEnd && *m_pCursor) ++m_pCursor;
        Terminate();
        return *this;
    }

    // Where the next character goes (on the terminator).
    C* GetCursor() const { return m_pCursor; }
    // One past the buffer's last character.
    C* GetEnd() const { return m_pEnd; }
    // True when no character fits any more (the cursor is on the last place).
    bool IsFull() const { return m_pCursor + 1 >= m_pEnd; }

private:
    void Terminate() {
        if (m_pCursor < m_pEnd) *m_pCursor = 0;
    }

    C* m_pCursor;
    C* m_pEnd;
};

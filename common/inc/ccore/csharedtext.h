#pragma once
// A text in a reference-counted heap buffer: copies share the buffer, and the last one releases it.
// Not thread-safe; a text belongs to one thread.

class cSharedText {
public:
    // No buffer; reads as "".
    cSharedText() : m_pData(nullptr) {}
    // A heap copy of text with a count of 1; null copies as "". Out of memory leaves no buffer.
    explicit cSharedText(const char* text);
    // Shares other's buffer.
    cSharedText(const cSharedText& other);
    cSharedText& operator=(const cSharedText& other);
    // Releases the buffer when this was its last holder.
    ~cSharedText() { Release(); }

    // The characters; "" without a buffer.
    const char* c_str() const { return m_pData ? m_pData->m_sText : ""; }
    // Holders of the buffer; 0 without one.
    int GetRefCount() const { return m_pData ? m_pData->m_nRefs : 0; }

private:
    struct cData {
        int m_nRefs;
        char m_sText[1];  // the text runs on past the struct
    };
    void Release();

    cData* m_pData;
};

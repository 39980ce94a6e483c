#pragma once
// A cBase with a name (cName): the base of every object that people name in the editor and that
// scripts and logs refer to. Type "cNamed", "Named", id 2, made by id. Its record is a version-1
// block holding the cBase part (nothing) and the name record.

#include "ccore/cbase.h"
#include "ccore/cname.h"

class cNamed : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // The record of cNamed.
    static cType* Type();

    // The owner, an empty name.
    explicit cNamed(cBase* owner = nullptr) : cBase(owner) {}
    // Copies the whole name (characters, length and hash); the owner stays.
    cNamed& operator=(const cNamed& other);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Writes a version-1 block: the cBase part (nothing), then the name record.
    void Write(cFile& file) const override;
    // The name into out (size characters, always terminated).
    void GetName(char* out, int size) const override { CopyName(out, size); }
#endif
    // Reads version 1 only: the cBase part, the name, then OnNameChanged. Another version reports
    // "Read failed for object of type: [cNamed]. FileVersion: [%i/1]", skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Assigns from a cNamed source; any other source copies nothing.
    void CopyFrom(const cBase* source) override;
    // Called after the name changed; nothing here.
    virtual void OnNameChanged();

    // The name's characters, always terminated.
    const char* GetName() const { return m_name.c_str(); }
    const cName& GetNameRecord() const { return m_name; }
    // The name's characters into out (size characters, always terminated).
    void CopyName(char* out, int size) const;
    // The text (no format) as the name, cut to 19 characters; then OnNameChanged.
    void SetName(const char* text);
    // The base without its trailing digits, cut to 17 characters, and two random digits ("%02i").
    void SetUniqueName(const char* base);

protected:
    cName m_name;

private:
    struct Record;
};

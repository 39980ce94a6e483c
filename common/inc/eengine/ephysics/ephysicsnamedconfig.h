#pragma once
// The part every physics config shares: the name of the collider, constraint or motor it applies
// to (20 characters at most). It has no type record of its own: each config class registers
// under cBase and names m_name as its version-1 field.

#include "ccore/cbase.h"
#include "ccore/cname.h"
#include "ccore/cstrutil.h"

class ePhysicsNamedConfig : public cBase {
public:
    explicit ePhysicsNamedConfig(cBase* owner = nullptr) : cBase(owner) {}

#if !defined(KG_FINAL)
    // m_name's characters into out (size characters, always terminated).
    void GetName(char* out, int size) const override {
        if (out && size > 0) cStrCopyN(out, m_name.c_str(), size);
    }
#endif
    const cName& GetConfigName() const { return m_name; }
    // Longer names are cut with the core's warning.
    void SetConfigName(const char* name) { m_name = cName(name); }

    cName m_name;
};

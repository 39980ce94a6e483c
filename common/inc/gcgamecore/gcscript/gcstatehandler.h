#pragma once
// A handler of one state.
//
// Type "gcStateHandler", "State Handler", id 209, parent gcStateHandlerBase; adds nothing. Its
// record is a version-1 block (1 only) around the base's.

#include "gcgamecore/gcscript/gcstatehandlerbase.h"

class gcStateHandler : public gcStateHandlerBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStateHandler(cBase* owner = nullptr) : gcStateHandlerBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

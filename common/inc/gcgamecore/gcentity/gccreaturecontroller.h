#pragma once
// The base of the controllers that move an entity by its animations.
//
// Type "gcCreatureController", "Creature Controller", id 185, parent gcEntityController; abstract.
// Record, version 1 only: the base block. A copy takes the base fields.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontroller.h"

class gcCreatureController : public gcEntityController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcCreatureController(cBase* owner = nullptr) : gcEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

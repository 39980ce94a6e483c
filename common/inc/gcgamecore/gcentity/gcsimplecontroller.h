#pragma once
// The controller that moves an entity by its animation's root motion and the motion record, with
// no physics.
//
// Type "gcSimpleController", display name "Simple Controller Template" (its template's), id 244,
// parent gcEntityController. Record, version 1 only: the base block. A copy takes the base fields.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontroller.h"

class gcSimpleController : public gcEntityController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcSimpleController(cBase* owner = nullptr) : gcEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The root motion's move, held still below 0.00001, finished.
    void Move(cTime dt) override;

private:
    struct Record;
};

#pragma once
// The controller that only plays animations: the entity moves only by snaps, lerps and attachment.
//
// Type "gcStationaryController", display name "Stationary Controller Template" (its template's),
// id 259, parent gcEntityController. Record, version 1 only: the base block. A copy takes the base
// fields.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontroller.h"

class gcStationaryController : public gcEntityController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStationaryController(cBase* owner = nullptr) : gcEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The animation step only.
    void Move(cTime dt) override { UpdateAnimation(dt); }

private:
    struct Record;
};

#pragma once
// The base of the templates of controllers that move an entity by its animations (bipeds, flying
// controllers, vehicles).
//
// Type "gcCreatureControllerTemplate", "Creature Controller Template", id 184, parent
// gcEntityControllerTemplate; abstract. Record, version 2 only: the base block.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"

class gcCreatureControllerTemplate : public gcEntityControllerTemplate {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    explicit gcCreatureControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

#pragma once
// The template of a look-at controller: which look-at definition of the entity's model it turns.
//
// Type "gcLookAtControllerTemplate", "LookAt Controller Template", id 269, parent
// gcPartialEntityControllerTemplate. Record, version 1 only: the base block, the look-at index
// (1 byte, signed; -1 none).

#include <cstdint>

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"

class gcLookAtController;

class gcLookAtControllerTemplate
    : public gcControllerPairT<gcLookAtControllerTemplate, gcPartialEntityControllerTemplate,
                               gcLookAtController> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcLookAtControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The model template's look-at definition names into names (at most count buffers of size
    // characters); how many the template has, 0 without one.
    int GetLookAtNames(char* const* names, int count, int size) const;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The index names a definition of the model template.
    bool IsLookAtIndexValid() const;

    int8_t m_nLookAtIndex = -1;

private:
    struct Record;
};

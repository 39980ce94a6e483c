#pragma once
// The base of the controller templates that an entity template lists, one per controller slot of
// its entities. Owned by the entity template.
//
// Type "gcEntityControllerTemplate", "Entity Controller Template", id 154, parent cBase; abstract,
// registered without a creator.

#include <cstdint>

#include "ccore/cbase.h"

class gcEntity;
class gcEntityController;

class gcEntityControllerTemplate : public cBase {
public:
    // m_nTemplateFlags: moves of entities with this controller test the world's volumes and
    // triggers. Set by the constructors of the templates that ask for it, never read from a file.
    static constexpr uint32_t CTF_VOLUME_EVENTS = 0x1;

    static cType* Type();

    explicit gcEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
    // The type record of the controller class the template makes.
    virtual const cType* GetControllerType() const = 0;

    // Keeps one controller slot of the entity in step with the template: a null template deletes
    // the slot's controller; a slot that is empty or holds a controller of another template gets a
    // new controller of the template's controller type, made in the pool with the entity as owner.
    // A controller in the slot then runs Initialize (pool, true).
    static void CreateController(cMemPool* pool, gcEntity* entity,
                                 gcEntityControllerTemplate* controllerTemplate, gcEntityController*& slot);

    uint32_t GetTemplateFlags() const { return m_nTemplateFlags; }

protected:
    uint32_t m_nTemplateFlags = 0;
};

#pragma once
// The shape of a controller template class and the controller class it makes. A concrete
// template derives from gcControllerPairT<Template, Parent, Controller>, where Parent is the
// template class it extends, and declares its record over its parent's block:
//     cRecord<Template, Parent, version, oldest, own fields...>
// so that a copy runs the parent's fields, then its own, through the record. The pair answers
// GetControllerType with the controller's type record; templates are made aligned to 16 bytes,
// controllers (gcEntityController::TYPE_ALIGN) to 4.

#include "ccore/ctype.h"

template <class Template, class Parent, class Controller>
class gcControllerPairT : public Parent {
public:
    using ParentTemplate = Parent;
    using ControllerType = Controller;
    static constexpr uint32_t TYPE_ALIGN = 16;

    explicit gcControllerPairT(cBase* owner = nullptr) : Parent(owner) {}

    const cType* GetControllerType() const override { return Controller::Type(); }
};

#pragma once
// A script parameter naming a game camera: the camera of an entity, of one of the five viewports,
// or the camera whose update runs now. Selections: 0 the camera of the entity m_Entity gives; 1 and
// 2 viewport 0; 3, 4, 5 viewports 1, 2, 3; 6 the current camera; 7 viewport 4; any other none.
//
// Type "gcDesiredCamera", "Desired Camera", id 166, parent cBase, made by id. Its record is a
// version-1 block (1 only): the cBase part, the selection as an unsigned 32-bit value, then
// m_Entity's own record in place.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"

class gcCamera;
class gcEntity;

class gcDesiredCamera : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    enum eSelection : int32_t {
        CAMERA_ENTITY = 0,
        CAMERA_CURRENT = 6,
    };

    static cType* Type();

    explicit gcDesiredCamera(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase rule on itself, then m_Entity.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The selection and m_Entity.
    void CopyFrom(const cBase* source) override;

    // The selected camera or null. Selection 0 resolves m_Entity with reporting on and takes its
    // camera only when this machine controls it; other selections report "Action/Evaluation:
    // Selects invalid camera" with bReport when they give none.
    gcCamera* Resolve(bool bReport) const;
    // m_Entity's text for selection 0, "???" otherwise; then ".Camera".
    void Describe(cTextWriter& text) const;

    // The camera that belongs to an entity (gcViewport::FindEntityCamera): a viewport camera whose
    // override target it is (viewports 0-4, active or not), else the camera of its player, else the
    // first active viewport camera that targets it. Null while the viewports are not made, or with
    // "Action/Evaluation: [%s] is not assigned a camera." (bReport) when none is found.
    static gcCamera* GetEntityCamera(gcEntity* entity, bool bReport);

    int32_t m_nCamera = CAMERA_ENTITY;
    // Selects the initiator after construction.
    gcDesiredEntity m_Entity{this};

private:
    struct Record;
};

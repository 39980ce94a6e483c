#pragma once
// A cinematic kept in an object file of its own: the object wraps one cinematic, which takes the
// object's name when it is initialised.
//
// Type "gcExternalCinematic", "External Cinematic", id 521, parent cObject, folder "Cinematics",
// extension "ecn", flags 1; its group gcExternalCinematicGroup (id 522). Its record is a version-1
// block (1 only): the cObject part, then the whole record of the cinematic.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcgame/gccinematic.h"

class gcExternalCinematic : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Cinematics";
    static constexpr const char* TYPE_EXTENSION = "ecn";
    static constexpr uint32_t TYPE_FLAGS = 0x1;

    static cType* Type();

    explicit gcExternalCinematic(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base's set-up when callBase is set; the cinematic takes this object's name.
    void Initialize(cMemPool* pool, bool callBase) override;

    gcCinematic& GetCinematic() { return m_cinematic; }

    gcCinematic m_cinematic{this};

private:
    struct Record;
};

cGROUP_CLASS(gcExternalCinematicGroup, gcExternalCinematic, 522);

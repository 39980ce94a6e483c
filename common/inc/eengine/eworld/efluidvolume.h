#pragma once
// A region of the world filled with fluid (water and the like): a BSP tree whose inside is the
// fluid, with the fluid's relative density (scaling the buoyant force) and its extra drag (added to
// a submerged body's linear drag). Rooms own those of their static water, dynamic fluids one each.
// Type "eFluidVolume", "FluidVolume", id 603, stored inside its owner's record.
//
// Its record is a version-1 block: the cBase part, the tree as an owned object (type id, -1 for
// none, then its record), the density and the drag. Rooms of record versions 2 and 3 nest an older
// form of it (ReadFromRoom).

#include <cstdint>

#include "ccore/cbase.h"

class cFile;
class cReadBlock;
class eBspTree;
class mVector3;

class eFluidVolume : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // The version of the block nested in room records.
    static constexpr uint32_t ROOM_VERSION = 3;

    // The record of eFluidVolume.
    static cType* Type();

    // No tree, density 1.0, drag 0.0.
    explicit eFluidVolume(cBase* owner = nullptr) : cBase(owner) {}
    // Deletes the tree.
    ~eFluidVolume() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; another version reports "Read failed for object of type: [%s]. FileVersion:
    // [%i/%i]" (the display name, the version, 1) and leaves the defaults.
    bool Read(cFile& file, cMemPool* pool) override;
    // The density, the drag and a tree of the copy's own.
    void CopyFrom(const cBase* source) override;
    // The cBase visit, then the tree.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The block a room record nests (any stored version): from version 3 the tree as an owned
    // object, before it the tree's two arrays inline; then density and drag, and in version 1 one
    // more float that nothing uses. The tree is made in the pool holding this volume.
    bool ReadFromRoom(cFile& file);
#if !defined(KG_FINAL)
    // That block as version 3 writes it.
    void WriteForRoom(cFile& file) const;
#endif

    // True when the tree holds the point; without a tree nothing is wet.
    bool IsPointInside(const mVector3& point) const;

    eBspTree* GetTree() const { return m_pTree; }
    // Takes the tree (made with this volume as owner, in its pool), deleting the one held before.
    void SetTree(eBspTree* tree);
    float GetDensity() const { return m_fDensity; }
    float GetDrag() const { return m_fDrag; }
    void SetDensity(float density) { m_fDensity = density; }
    void SetDrag(float drag) { m_fDrag = drag; }

private:
    struct Record;
    static void ReportReadFailed(cReadBlock& block, const cType* type, uint32_t oldest);

    eBspTree* m_pTree = nullptr;
    float m_fDensity = 1.0f;
    float m_fDrag = 0.0f;
};

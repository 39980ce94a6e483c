#pragma once
// Every decal of a map in one geom: a fixed pool of 500 flat squares laid on surfaces, each living
// 6,000 ticks and fading over its last 600, grouped into at most 16 lists of one particle-system
// material each and drawn as one batch of quads per list. The pool is used as a ring in spawn
// order: since every decal lives equally long, decals die in the order they came, and the oldest
// advances over them. Decals are never stored. Primary thread only.
//
// Type "eDecalSystem", "Decal System", id 409, flags 2, made with 16-byte alignment. Its record is
// a version-1 block (only 1 read) around eGeom's.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/emodels/edecal.h"
#include "eengine/emodels/edecallist.h"
#include "eengine/eworld/egeom.h"

class eMaterial;

class alignas(16) eDecalSystem : public eGeom {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 2;
    static constexpr int MAX_DECALS = 500;
    static constexpr int MAX_LISTS = 16;
    static constexpr int32_t LIFE_TICKS = 6000;
    static constexpr int32_t FADE_TICKS = 600;
    static constexpr float SURFACE_LIFT = 0.02f;
    // Render switch of decals.
    static constexpr uint32_t RENDER_DECALS = 0x400;
    // Draw-entry key of the lists.
    static constexpr uint16_t DRAW_FLAGS = 0x20;

    static cType* Type();

    // An empty system in bin mask 1.
    explicit eDecalSystem(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Every decal gone, every list free.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eGeom copy, the pool, the lists (ring links remapped into this pool) and the counters.
    void CopyFrom(const cBase* source) override;

    // One decal in the plane of the location (rows: tangent X, normal N, tangent Z; position the
    // point), size across, turned about N by the angle in degrees or, when asked, by a game-random
    // one. Refused (after the report) for a null material or one that is no particle-system
    // material; dropped silently when the pool is full or 16 other materials hold every list.
    void SpawnDecal(const mMatrix4& location, float size, bool randomRotation, float angle,
                    cHandleT<eMaterial> material);
    // Ages every decal, retiring those below 1 tick and freeing the lists they empty. The decals of
    // a list whose material no longer resolves are reported and dropped from drawing; they keep
    // ageing and are retired in turn, so their pool entries come back.
    void Update(cTime elapsed);
    // One entry per list with decals and a resolving material, once per stamp; nothing with the
    // decal switch off or for a redraw pass.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The entry's list as one batch of quads through its particle-system material.
    void Draw(const eDrawInfo& entry) override;
    // Into and out of the world's bin 2 of roomless geoms.
    void OnAddedToWorld() override;
    void OnRemovedFromWorld() override;

    int GetLiveCount() const { return m_nLive; }
    int GetOldest() const { return m_nOldest; }
    const eDecal& GetDecal(int i) const { return m_decals[i]; }
    const eDecalList& GetList(int i) const { return m_lists[i]; }
    // The ring of decals whose material was unloaded.
    const eDecalList& GetDroppedList() const { return m_dropped; }
    // 255; life x 255 / 600 in the last 600 ticks; 0 below 0.
    static uint32_t GetAlpha(int32_t life);

private:
    struct Record;

    // The list of the material, else the first free one taking it; null when none.
    eDecalList* FindList(cHandleT<eMaterial> material);
    void Link(eDecalList& list, eDecal& decal);
    void Unlink(eDecalList& list, eDecal& decal);
    // Ages the ring; unlinks and retires those that die.
    void Age(eDecalList& list, int32_t ticks);
    // Moves the ring into the dropped ring.
    void Drop(eDecalList& list);
    // Empties the pool and the lists.
    void Clear();

    eDecal m_decals[MAX_DECALS] = {};
    eDecalList m_lists[MAX_LISTS] = {};
    int32_t m_nOldest = 0;
    int32_t m_nLive = 0;
    eDecalList m_dropped;
};

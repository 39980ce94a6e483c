/*
 * Builds and draws a sky from two lists: layers, which refer to geom templates, and pieces, which
 * are owned descriptions with their own scale and placement. Each list has a parallel array of
 * geoms, where slot i belongs to entry i. Read loads one of three layouts and then Initialize
 * makes the geoms, which Cull draws with the layers first and the pieces after them.
 */
#include "eengine/emodels/esky.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"
#include "mmath/mmatrix4.h"

cCLASS_TYPE(eSky, "Sky", 473, cObject);
cCLASS_STARTUP(eSkyGroup);

namespace {

// Makes or keeps the slot's geom from the template; true when a new geom was made.
bool MakeGeom(cMemPool* pool, cBase* owner, eGeomTemplate* geomTemplate, eGeom*& slot) {
    const eGeom* before = slot;
    eGeomTemplate::CreateInstance(pool, owner, geomTemplate, &slot);
    return slot && slot != before;
}

}  // namespace

eSky::eSky(cBase* owner) : cObject(owner), m_pieces(this), m_layerGeoms(this), m_pieceGeoms(this) {}

eSky::~eSky() {
    // The geoms go before the pieces and layer handles they were made from.
    m_pieceGeoms.RemoveAll();
    m_layerGeoms.RemoveAll();
    m_pieces.RemoveAll();
    m_layers.SetSize(0, cHandleT<eGeomTemplate>());
}

#if !defined(KG_FINAL)
void eSky::Write(cFile& file) const {
    // Layers come before pieces, the order that version 5 in ReadBody expects.
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    m_layers.Write(block);
    m_pieces.Write(block);
    block.End();
}
#endif

bool eSky::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The checks short-circuit: the body is not read after a wrong version or a failed base.
    // HasFailed catches a stream error that the readers did not return.
    bool ok = block.IsVersion(OLDEST) && cObject::Read(file, pool);
    ok = ok && ReadBody(block) && !block.HasFailed();
    if (!ok) cRecordReadFailed(block, Type(), OLDEST);
    // Ended on failure too, and before Initialize builds anything.
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

bool eSky::ReadBody(cReadBlock& block) {
    switch (block.GetVersion()) {
        case 5:
            return m_layers.Read(block) && m_pieces.Read(block);
        case 4: {
            // Version 4 has a single scale for all pieces, stored ahead of the layers.
            const float scale = block.ReadFloat();
            return m_layers.Read(block) && ReadPieceTemplates(block, scale);
        }
        // Older layouts store finished geoms instead of pieces. The first value still has to be
        // read to reach the layers behind it.
        default:
            block.ReadU32();  // no longer used
            return m_layers.Read(block) && ReadLayerGeoms(block);
    }
}

bool eSky::ReadPieceTemplates(cReadBlock& block, float scale) {
    using Handle = cHandleT<eGeomTemplate>;
    const uint32_t count = block.ReadU32();
    // Tested before the loop, so a damaged count cannot create a flood of pieces.
    if (!cStreamCountFits(block, count, cStreamMinBytes<Handle>())) return false;
    m_pieces.RemoveAll();
    cMemPool* pool = cMemPool::GetPool(this);
    for (uint32_t i = 0; i < count; ++i) {
        Handle hTemplate;
        hTemplate.Read(block, pool);
        // Each handle is wrapped in a new piece, whose placement keeps its default values.
        auto* piece = DynamicCast<eSkyGeomTemplate>(eSkyGeomTemplate::Type()->New(pool, this));
        if (!piece) return false;
        piece->m_hTemplate = hTemplate;
        piece->m_fScale = scale;
        m_pieces.Add(piece);
    }
    return true;
}

bool eSky::ReadLayerGeoms(cReadBlock& block) {
    // An element that is no geom is dropped (its slot stays empty) and the rest still read.
    m_layerGeoms.Read(block);
    if (block.HasFailed()) return false;
    // Geoms past the layers have no template to be tied to.
    m_layerGeoms.SetSize(m_layers.GetSize());
    for (int i = 0; i < m_layerGeoms.GetSize(); ++i)
        if (eGeom* geom = m_layerGeoms[i]) geom->SetTemplate(m_layers[i], true);
    return m_layerGeoms.GetSize() == m_layers.GetSize();
}

void eSky::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, callBase);
    InitializeLayers(pool);
    InitializePieces(pool);
}

void eSky::InitializeLayers(cMemPool* pool) {
    m_layerGeoms.SetSize(m_layers.GetSize());
    for (int i = 0; i < m_layerGeoms.GetSize(); ++i) {
        eGeom*& slot = m_layerGeoms[i];
        // Geoms that already stood in the slot, such as those from ReadLayerGeoms, are skipped and
        // keep their flags and scale.
        if (!MakeGeom(pool, this, m_layers[i].Get(), slot)) continue;
        slot->SetGeomFlags(eGeom::GF_CAMERACENTERED, 0);
        slot->SetScaleAndFlags(1.0f, eGeom::GF_SCALEXYZ);
    }
}

void eSky::InitializePieces(cMemPool* pool) {
    m_pieceGeoms.SetSize(m_pieces.GetSize());
    for (int i = 0; i < m_pieceGeoms.GetSize(); ++i) {
        eGeom*& slot = m_pieceGeoms[i];
        const eSkyGeomTemplate* piece = m_pieces[i];
        MakeGeom(pool, this, piece ? piece->m_hTemplate.Get() : nullptr, slot);
        // Unlike in the layers, a kept geom is given its piece's scale and placement again.
        if (!slot) continue;
        slot->SetScaleAndFlags(piece->m_fScale, eGeom::GF_SCALEXYZ);
        if (piece->m_bPlaced) {
            mMatrix3 rotation;
            rotation.SetHeadingPitch(piece->m_fHeading, piece->m_fPitch);
            slot->SetLocalToWorld(mMatrix4(piece->m_vPosition, rotation));
        } else {
            // A piece without a placement is centred on the camera.
            slot->SetGeomFlags(eGeom::GF_CAMERACENTERED, 0);
        }
    }
}

bool eSky::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // The layers are templates the sky merely refers to, while the pieces belong to it. The built
    // geoms are not visited here.
    for (int i = 0; i < m_layers.GetSize(); ++i) visit.Reference(m_layers[i]);
    for (int i = 0; i < m_pieces.GetSize(); ++i) visit.Child(m_pieces[i]);
    return result;
}

void eSky::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eSky>(source);
    if (!from || from == this) return;
    cObject::CopyFrom(source);
    m_layers = from->m_layers;
    m_pieces = from->m_pieces;
    m_layerGeoms = from->m_layerGeoms;
    m_pieceGeoms = from->m_pieceGeoms;
}

void eSky::Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins) {
    // The sort mode has to be set before the geoms it applies to are culled; the mode for the
    // pieces is still set on return.
    bins->SetSortMode(true, 0);
    for (int i = 0; i < m_layerGeoms.GetSize(); ++i)
        if (eGeom* geom = m_layerGeoms[i])
            geom->Cull(stamp, camera, frustum, bins, CULL_CLIP_FLAGS, 0, nullptr, 1.0f);
    bins->SetSortMode(false, PIECE_LAYER);
    for (int i = 0; i < m_pieceGeoms.GetSize(); ++i)
        if (eGeom* geom = m_pieceGeoms[i])
            geom->Cull(stamp, camera, frustum, bins, CULL_CLIP_FLAGS, 0, nullptr, 1.0f);
}

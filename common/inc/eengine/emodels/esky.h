#pragma once
// The backdrop a room environment names: dome layers made from geom templates, drawn in the draw
// bins' backdrop sort mode, and sky pieces, each a template with its own scale and optionally its
// own placement. The sky makes one geom per layer and piece when initialised and hands them to the
// bins when the environment culls it; it is never in a world itself. Primary thread only.
//
// Type "eSky", "Sky", id 473, folder "Skies", extension "sky", flags 0. Its record is a version-5
// block (versions 3 to 5 read) around cObject's:
//   5: the layers (u32 count, template references), then the pieces (u32 count, embedded
//      eSkyGeomTemplate objects);
//   4: f32 scale s, the layers, then template references each of which becomes an unplaced piece
//      of scale s;
//   3: a dropped 32-bit value, the layers, then the layer geoms themselves as embedded objects, geom
//      i tied to layer i (those past the layers are deleted).
// A read ends with Initialize.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/emodels/eskygeomtemplate.h"

class cReadBlock;
class eCamera;
class eCameraBins;
class eGeom;
class eGeomTemplate;
class mFrustum;

class eSky : public cObject {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST = 3;
    static constexpr const char* TYPE_DIRECTORY = "Skies";
    static constexpr const char* TYPE_EXTENSION = "sky";
    static constexpr uint32_t TYPE_FLAGS = 0;
    // The clip flags the sky's geoms are culled with: wholly inside.
    static constexpr uint32_t CULL_CLIP_FLAGS = 64;
    // The sort layer of pieces, after the backdrop.
    static constexpr int PIECE_LAYER = 2;

    static cType* Type();

    explicit eSky(cBase* owner = nullptr);
    // The geoms, the pieces and the layers.
    ~eSky() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 3 to 5; a failed read reports and skips the block.
    bool Read(cFile& file, cMemPool* pool) override;
    // Makes the missing geoms and keeps the existing ones: layers camera-centred at scale 1, pieces
    // at their scale, placed ones at their transform and the others camera-centred. A slot whose
    // template does not resolve stays empty.
    void Initialize(cMemPool* pool, bool callBase) override;
    // cObject's visit, then the layer templates and the pieces.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, the layers, and clones of the pieces and geoms.
    void CopyFrom(const cBase* source) override;

    // The layers in backdrop mode, then the pieces in the default mode the bins are left in.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins);

    cArray<cHandleT<eGeomTemplate>>& GetLayers() { return m_layers; }
    cBaseArray<eSkyGeomTemplate>& GetPieces() { return m_pieces; }
    const cBaseArray<eGeom>& GetLayerGeoms() const { return m_layerGeoms; }
    const cBaseArray<eGeom>& GetPieceGeoms() const { return m_pieceGeoms; }

private:
    bool ReadBody(cReadBlock& block);
    // Version 4's template list into unplaced pieces of the scale.
    bool ReadPieceTemplates(cReadBlock& block, float scale);
    // Version 3's embedded geoms tied to their layers.
    bool ReadLayerGeoms(cReadBlock& block);
    void InitializeLayers(cMemPool* pool);
    void InitializePieces(cMemPool* pool);

    cArray<cHandleT<eGeomTemplate>> m_layers;
    cBaseArray<eSkyGeomTemplate> m_pieces;
    cBaseArray<eGeom> m_layerGeoms;
    cBaseArray<eGeom> m_pieceGeoms;
};

// The group of eSky: id 474, "SkyGroup".
cGROUP_CLASS(eSkyGroup, eSky, 474);

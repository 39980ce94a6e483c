/*
 * Passes scale and flags to the controlled geometry and replicates them as a group. The writer and
 * reader given to ReplicateWithGroup must handle the same fields with the same widths in the same
 * order, since the bit stream carries no field names.
 */
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/eworld/edynamicgeom.h"

cCLASS(gcDynamicModelController, "DynamicModel Controller", 226,
       cRecord<gcDynamicModelController, gcSubGeomController, gcDynamicModelController::VERSION,
               gcDynamicModelController::VERSION>);

namespace {
// Shared by writer and reader: a width changed on one side alone would shift whatever follows in
// the stream.
constexpr int MODEL_SCALE_INT_BITS = 11;
constexpr int MODEL_SCALE_FRAC_BITS = 10;
}  // namespace

void gcDynamicModelController::SetScaleAndFlags(float scale, uint8_t flags) {
    if (m_pGeom) m_pGeom->SetScaleAndFlags(scale, flags);
}

bool gcDynamicModelController::Replicate(gcReplication& replication) {
    return ReplicateWithGroup(
        replication, m_ModelGroup,
        [this](cBitStreamWriter& writer) {
            const uint32_t flags = m_pGeom ? m_pGeom->GetGeomFlags() & SCALE_FLAGS : 0;
            writer.TransferBool(flags != 0);
            // With no geometry or no scale flag the group costs a single bit, and the receiver
            // keeps its present scale and flags.
            if (!flags) return;
            writer.TransferU(flags, 8, true);
            writer.TransferQuantized(m_pGeom->GetScale(), MODEL_SCALE_INT_BITS, MODEL_SCALE_FRAC_BITS, true);
        },
        [this](cBitStreamReader& reader) {
            if (!reader.ReadBool()) return;
            const uint32_t flags = reader.ReadU(8, true);
            const float scale = reader.ReadQuantized(MODEL_SCALE_INT_BITS, MODEL_SCALE_FRAC_BITS, true);
            SetScaleAndFlags(scale, static_cast<uint8_t>(flags));
        });
}

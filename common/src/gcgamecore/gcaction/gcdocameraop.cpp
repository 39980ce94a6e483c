/*
 * Runs one camera operation, chosen by number, through a table whose rows state which values they
 * need and which camera call they make. Execute resolves the camera, checks its lock, reads the
 * values the row asks for and calls the row's function. Describe picks its text by the same
 * number, so the table and the operation constants have to keep the same order.
 */
#include "gcgamecore/gcaction/gcdocameraop.h"

#include <cstdio>

#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoCameraOp);

// What an operation reads of its values.
struct gcDoCameraOp::tOperands {
    // Keeps its default for an operation that does not read value A, as time does for one without
    // a blend.
    float fA = 0.0f;
    cTime time;
};

// One operation: whether it reads value A and the time of value B, and what it does.
struct gcDoCameraOp::tOperation {
    // A row must set this if its function uses fA, and bTimed if it uses time; otherwise the
    // function sees the defaults.
    bool bUsesA;
    bool bTimed;
    void (*pApply)(const gcDoCameraOp& action, gcCamera& camera, const tOperands& operands);
};

// Indexed directly by m_nOperation, so inserting or moving a row changes what the existing numbers
// do.
const gcDoCameraOp::tOperation gcDoCameraOp::s_operations[NUM_OPERATIONS] = {
    {false, true,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands& o) {
         c.SetViewColor(x.m_color.GetPacked(), o.time);
     }},
    {true, true,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands& o) { c.SetFieldOfView(o.fA, o.time); }},
    {true, true, [](const gcDoCameraOp&, gcCamera& c, const tOperands& o) { c.SetOrthoSize(o.fA, o.time); }},
    {true, false, [](const gcDoCameraOp&, gcCamera& c, const tOperands& o) { c.SetFarDistance(o.fA); }},
    {true, false,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands& o) {
         c.GetView().SetMaterialOverride(MaterialIndex(o.fA));
     }},
    {false, false,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands&) { c.SetSweepMask(x.m_mask.Get()); }},
    {false, false, [](const gcDoCameraOp&, gcCamera& c, const tOperands&) { c.SetScriptLock(true); }},
    {false, false, [](const gcDoCameraOp&, gcCamera& c, const tOperands&) { c.SetScriptLock(false); }},
    // A slot outside the list is refused by it.
    {true, true,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands& o) {
         // This row and the next differ in the flag passed to SetSlot alone; both take the slot
         // number from value A and the time from value B.
         c.GetView().GetEffectSlots().SetSlot(gcValue::ToIndex(o.fA), true, o.time, x.m_hEffect);
     }},
    {true, true,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands& o) {
         c.GetView().GetEffectSlots().SetSlot(gcValue::ToIndex(o.fA), false, o.time, x.m_hEffect);
     }},
    {false, false,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands&) { c.SetObstacleMask(x.m_mask.Get()); }},
    // No entity (reported) clears the override target.
    {false, false,
     [](const gcDoCameraOp& x, gcCamera& c, const tOperands&) {
         c.SetOverrideTarget(x.m_entity.ResolveAs(true));
     }},
    {false, false,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands&) {
         // The last four rows differ in the flag and in which argument carries it, so swapping the
         // arguments would turn a row into its partner.
         c.SetViewFlags(0, eCamera::FLAG_NO_NEAR_FADE);
     }},
    {false, false,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands&) {
         c.SetViewFlags(eCamera::FLAG_NO_NEAR_FADE, 0);
     }},
    {false, false,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands&) {
         c.SetViewFlags(0, eCamera::FLAG_NO_FAR_FADE);
     }},
    {false, false,
     [](const gcDoCameraOp&, gcCamera& c, const tOperands&) {
         c.SetViewFlags(eCamera::FLAG_NO_FAR_FADE, 0);
     }},
};

// Folds indices below -1 into -1: an index of -7 becomes -1, while -1 and 3 stay as they are.
int gcDoCameraOp::MaterialIndex(float value) {
    const int32_t index = gcValue::ToIndex(value);
    return index < -1 ? -1 : index;
}

float gcDoCameraOp::Execute() {
    gcCamera* camera = m_camera.Resolve(true);
    // The lock state has to equal m_bHoldCondition for every operation, the two that call
    // SetScriptLock included.
    if (!camera || camera->IsScriptLocked() != m_bHoldCondition) return 0.0f;
    // Guards the table access. An unknown number does nothing yet returns 1, unlike a missing
    // camera or a lock mismatch.
    if (m_nOperation < 0 || m_nOperation >= NUM_OPERATIONS) return 1.0f;
    const tOperation& operation = s_operations[m_nOperation];
    tOperands operands;
    // Value B is read before value A, and a value the row does not ask for is not evaluated at
    // all.
    if (operation.bTimed) operands.time = cTime(gcValue::ToTicks(m_valueB.GetFloat()));
    if (operation.bUsesA) operands.fA = m_valueA.GetFloat();
    operation.pApply(*this, *camera, operands);
    return 1.0f;
}

#if !defined(KG_FINAL)
namespace {

// "<none>" for no bit, else the numbers of the set bits from 1, lowest first, joined by ", ".
void AppendMaskText(cTextWriter& text, uint32_t mask) {
    if (!mask) {
        text.Append("<none>");
        return;
    }
    bool first = true;
    for (int bit = 0; bit < 32; ++bit) {
        // Bits are printed counting from 1, so a mask of 0x5 gives "1, 3".
        if (!(mask & (1u << bit))) continue;
        if (!first) text.Append(", ");
        // Room for the longest number, "32", and its terminator.
        char number[4];
        std::snprintf(number, sizeof(number), "%d", bit + 1);
        text.Append(number);
        first = false;
    }
}

}  // namespace

void gcDoCameraOp::Describe(cTextWriter& text) const {
    m_camera.Describe(text);
    text.Append(m_nOperation >= OP_COLOR && m_nOperation <= OP_SWEEP_MASK ? ".Set?\?\?( " : ".?\?\?( ");
    switch (m_nOperation) {
        // The braces just bound the buffer's scope; control runs on to value B and the break below
        // them.
        case OP_COLOR: {
            char color[16];
            std::snprintf(color, sizeof(color), "0x%08x, ", m_color.GetPacked());
            text.Append(color);
        }
            m_valueB.Describe(text);
            break;
        case OP_FIELD_OF_VIEW:
        case OP_ORTHO_SIZE:
            m_valueA.Describe(text);
            text.Append(", ");
            m_valueB.Describe(text);
            break;
        case OP_FAR_DISTANCE:
        case OP_MATERIAL_OVERRIDE:
            m_valueA.Describe(text);
            break;
        case OP_SWEEP_MASK:
        case OP_OBSTACLE_MASK:
            AppendMaskText(text, m_mask.Get());
            break;
        case OP_START_EFFECT:
        case OP_STOP_EFFECT:
            m_valueA.Describe(text);
            text.Append(", ");
            m_valueB.Describe(text);
            text.Append(", ").Append(m_hEffect.Get() ? m_hEffect.GetName() : "none");
            break;
        case OP_OVERRIDE_TARGET:
            m_entity.Describe(text);
            break;
        // Operations without operands, and unknown numbers, show empty brackets.
        default:
            break;
    }
    text.Append(" )");
}
#endif

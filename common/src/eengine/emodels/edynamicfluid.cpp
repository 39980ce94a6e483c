/*
 * Places a box of fluid in the world and answers whether a point lies in it. Initialize takes
 * size, density and drag from the template, creates the fluid volume and its tree when they are
 * missing, and has BuildBox fill the tree with the six faces. IsPointInFluid brings a world point
 * into the box's own space and asks that tree.
 */
#include "eengine/emodels/edynamicfluid.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicfluidtemplate.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "mmath/mmatrix4.h"

cCLASS_NOCOPY(eDynamicFluid, "Dynamic Fluid", 601,
              cRecord<eDynamicFluid, eDynamicGeom, eDynamicFluid::VERSION, eDynamicFluid::VERSION>);

const eDynamicFluid* eDynamicFluid::FromGeom(const eGeom* geom) {
    // The type must match exactly, so a geom of a derived type gives null as well.
    return geom && geom->GetType() == Type() ? static_cast<const eDynamicFluid*>(geom) : nullptr;
}

eDynamicFluid::~eDynamicFluid() {
    delete m_pFluidVolume;
    m_pFluidVolume = nullptr;
}

eDynamicFluidTemplate* eDynamicFluid::GetFluidTemplate() const {
    return static_cast<eDynamicFluidTemplate*>(GetTemplate());
}

void eDynamicFluid::CopyFrom(const cBase* source) {
    if (const eDynamicFluid* from = DynamicCast<eDynamicFluid>(source))
        if (from != this) eDynamicGeom::operator=(*from);
}

void eDynamicFluid::Update(float) {
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eDynamicFluid::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, true);
    SetBinMask(1);
    const eDynamicFluidTemplate* fluidTemplate = GetFluidTemplate();
    if (!fluidTemplate) {
        // Without a template there is no size: the radius is marked negative and a volume from an
        // earlier call is released.
        SetRadius(-1.0f);
        delete m_pFluidVolume;
        m_pFluidVolume = nullptr;
        return;
    }
    if (!m_pFluidVolume) m_pFluidVolume = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(pool, this));
    if (!m_pFluidVolume) return;
    const mVector3 half(0.5f * fluidTemplate->m_fWidth, 0.5f * fluidTemplate->m_fLength,
                        0.5f * fluidTemplate->m_fHeight);
    // Half the box's diagonal, the smallest sphere about the centre that holds the corners: a 2 by
    // 4 by 4 box has halves 1, 2, 2 and radius 3.
    SetRadius(half.Length());
    m_pFluidVolume->SetDensity(fluidTemplate->m_fDensity);
    m_pFluidVolume->SetDrag(fluidTemplate->m_fDrag);
    if (!m_pFluidVolume->GetTree())
        m_pFluidVolume->SetTree(static_cast<eBspTree*>(cNewObject<eBspTree>(pool, this)));
    BuildBox(half.x, half.y, half.z);
}

void eDynamicFluid::BuildBox(float hx, float hy, float hz) {
    eBspTree* tree = m_pFluidVolume->GetTree();
    if (!tree) return;
    // Inside cells lie in front of their planes: each plane faces into the box, a point in front of
    // all six is water, and a point behind any one is outside.
    const mPlane planes[BOX_PLANES] = {
        mPlane(mVector3(0, 0, -1), -hz), mPlane(mVector3(0, 0, 1), -hz),  mPlane(mVector3(-1, 0, 0), -hx),
        mPlane(mVector3(1, 0, 0), -hx),  mPlane(mVector3(0, -1, 0), -hy), mPlane(mVector3(0, 1, 0), -hy),
    };
    eBspNode nodes[BOX_PLANES];
    for (int i = 0; i < BOX_PLANES; ++i) {
        nodes[i].nPlane = uint8_t(i);
        // The nodes form a chain: failing a plane ends the search outside, passing it leads to the
        // next plane, and passing the sixth ends inside.
        nodes[i].nLeft = eBspNode::NODE_OUTSIDE;
        nodes[i].nRight = i + 1 < BOX_PLANES ? uint8_t(i + 1) : eBspNode::NODE_INSIDE;
    }
    tree->SetData(nodes, BOX_PLANES, planes, BOX_PLANES);
}

bool eDynamicFluid::IsPointInFluid(const mVector3& point) const {
    const eBspTree* tree = m_pFluidVolume ? m_pFluidVolume->GetTree() : nullptr;
    // With no volume or tree, no point counts as in the fluid.
    if (!tree) return false;
    mVector3 local;
    local.InverseTransform(point, const_cast<eDynamicFluid*>(this)->GetLocalToWorld());
    return tree->IsPointInside(local);
}

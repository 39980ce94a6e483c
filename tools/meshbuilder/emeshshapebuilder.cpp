/*
 * Turns the triangles collected by AddVertex, AddTriangle and AddQuad into the flat arrays of an
 * eMeshShape. Build checks the limits, then Out works in two phases: Split cuts each surface's
 * triangles into pending groups, and BuildNode builds the box tree over them, emitting the groups
 * in the order the leaves are reached. The arrays refer to each other by index, so they can grow
 * while the tree is built. An index too wide for a node's word sets bOverflow, which Build turns
 * into a failure.
 */
#include "emeshshapebuilder.h"

#include <algorithm>

#include "ccore/cnewobject.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"

// The arrays under construction.
struct eMeshShapeBuilder::Out {
    const eMeshShapeBuilder& in;
    std::vector<eMeshShape::Triangle> triangles;
    std::vector<mPlane> planes;
    std::vector<mBox> boxes;
    std::vector<eMeshShape::Node> nodes;
    std::vector<eMeshShape::Group> groups;
    // Each group's triangles (input indices) before the tree orders the groups.
    std::vector<std::vector<int>> pending;
    // Runs parallel to pending: entry g is the surface of group g, and Split appends to both
    // together.
    std::vector<int> pendingSurface;
    // Set when an index does not fit a node's word; the tree is still finished with masked
    // indices, and Build then drops it.
    bool bOverflow = false;

    mVector3 Centroid(int t) const {
        mVector3 c = mVector3::Zero();
        for (int k = 0; k < 3; ++k) c.Add(c, in.m_vertices[size_t(in.m_triangles[size_t(t)].v[k])]);
        c.Scale(1.0f / 3.0f);
        return c;
    }
    mBox TriangleBox(int t) const {
        mBox box;
        for (int k = 0; k < 3; ++k) box.AddPoint(in.m_vertices[size_t(in.m_triangles[size_t(t)].v[k])]);
        return box;
    }
    // Ties go to the earlier axis: a size of (2, 2, 1) gives 0 and (1, 2, 2) gives 1.
    static int LongestAxis(const mBox& box) {
        mVector3 size;
        size.Sub(box.m_max, box.m_min);
        return size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    }
    // Groups of one surface: median splits until each fits.
    void Split(std::vector<int>& tris, size_t begin, size_t end, int surface) {
        // A longer range holds at least two triangles, because Build refuses a group size below 1,
        // so both halves are non-empty and the recursion ends.
        if (end - begin <= size_t(in.m_nGroupSize)) {
            pending.emplace_back(tris.begin() + long(begin), tris.begin() + long(end));
            pendingSurface.push_back(surface);
            return;
        }
        mBox bounds;
        for (size_t i = begin; i < end; ++i) bounds.AddPoint(Centroid(tris[i]));
        const int axis = LongestAxis(bounds);
        const size_t middle = begin + (end - begin) / 2;
        // A partition around the middle is enough; the halves need no order inside. With a group
        // size of 4, 9 triangles split into 4 and 5, and the 5 into 2 and 3.
        std::nth_element(tris.begin() + long(begin), tris.begin() + long(middle), tris.begin() + long(end),
                         [&](int a, int b) { return Centroid(a)[axis] < Centroid(b)[axis]; });
        Split(tris, begin, middle, surface);
        Split(tris, middle, end, surface);
    }
    mBox GroupBox(int g) const {
        mBox box;
        for (int t : pending[size_t(g)]) box.Merge(TriangleBox(t));
        return box;
    }
    int AddBox(const mBox& box) {
        boxes.push_back(box);
        return int(boxes.size()) - 1;
    }
    void EmitGroup(int g, bool last) {
        const std::vector<int>& tris = pending[size_t(g)];
        const int first = int(triangles.size());
        for (int t : tris) {
            const Input& input = in.m_triangles[size_t(t)];
            const mVector3* v[3] = {&in.m_vertices[size_t(input.v[0])], &in.m_vertices[size_t(input.v[1])],
                                    &in.m_vertices[size_t(input.v[2])]};
            mVector3 e1, e2, n;
            e1.Sub(*v[1], *v[0]);
            e2.Sub(*v[2], *v[0]);
            n.Cross(e1, e2);
            n.Normalize();
            // One plane is added per triangle, so both have the same index, and Build's limit on
            // triangles keeps it within 16 bits.
            planes.push_back(mPlane(n, n.Dot(*v[0])));
            triangles.push_back({{uint16_t(input.v[0]), uint16_t(input.v[1]), uint16_t(input.v[2])},
                                 uint16_t(planes.size() - 1),
                                 uint16_t(0x3F)});
        }
        // The count shares its byte with GROUP_LAST, which ends the leaf's run; the node itself
        // stores only where the run starts.
        const uint8_t count = uint8_t(tris.size() | (last ? eMeshShape::GROUP_LAST : 0));
        groups.push_back(
            {count, uint8_t(pendingSurface[size_t(g)]), uint16_t(first), uint16_t(AddBox(GroupBox(g)))});
    }
    // Node index covers the pending groups order[begin, end).
    void BuildNode(int index, std::vector<int>& order, size_t begin, size_t end) {
        mBox bounds;
        for (size_t i = begin; i < end; ++i) bounds.Merge(GroupBox(order[i]));
        nodes[size_t(index)].nBox = uint16_t(AddBox(bounds));
        if (end - begin <= size_t(in.m_nLeafSize)) {
            if (groups.size() > eMeshShape::NODE_INDEX_MASK) bOverflow = true;
            // The leaf stores the index its first group is about to get, so this must come before
            // the EmitGroup calls.
            nodes[size_t(index)].nWord = uint16_t(groups.size() & eMeshShape::NODE_INDEX_MASK);
            for (size_t i = begin; i < end; ++i) EmitGroup(order[i], i + 1 == end);
            return;
        }
        mBox centres;
        for (size_t i = begin; i < end; ++i) {
            mVector3 c;
            GroupBox(order[i]).GetCenter(c);
            centres.AddPoint(c);
        }
        const int axis = LongestAxis(centres);
        // Only this node's range of order is rearranged, so the ranges of its siblings stay as
        // their parent cut them.
        std::sort(order.begin() + long(begin), order.begin() + long(end), [&](int a, int b) {
            mVector3 ca, cb;
            GroupBox(a).GetCenter(ca);
            GroupBox(b).GetCenter(cb);
            return ca[axis] < cb[axis];
        });
        const size_t parts = std::min<size_t>(3, end - begin);
        const int child = int(nodes.size());
        // The children get adjacent slots before any of them is built, so one index and a count
        // find them all; their own children land further on. The resize may move the nodes, which
        // is why they are reached by index.
        nodes.resize(nodes.size() + parts);
        // The top bits give the number of children: none set for a leaf, 0xC000 for two, 0xE000
        // for three.
        static constexpr uint16_t BITS[4] = {0, 0x8000, 0xC000, 0xE000};
        if (child + int(parts) > eMeshShape::NODE_INDEX_MASK) bOverflow = true;
        nodes[size_t(index)].nWord = uint16_t(BITS[parts] | (child & eMeshShape::NODE_INDEX_MASK));
        // Seven groups in three parts are cut at 0, 2, 4 and 7. No part is empty, since parts is
        // at most the number of groups.
        for (size_t p = 0; p < parts; ++p)
            BuildNode(child + int(p), order, begin + (end - begin) * p / parts,
                      begin + (end - begin) * (p + 1) / parts);
    }
};

int eMeshShapeBuilder::AddVertex(const mVector3& v) {
    m_vertices.push_back(v);
    return int(m_vertices.size()) - 1;
}

void eMeshShapeBuilder::AddTriangle(int a, int b, int c, int surface) {
    m_triangles.push_back({{a, b, c}, surface});
}

void eMeshShapeBuilder::AddQuad(int a, int b, int c, int d, int surface) {
    AddTriangle(a, b, c, surface);
    AddTriangle(a, c, d, surface);
}

bool eMeshShapeBuilder::Build(eMeshShape& shape) const {
    if (m_triangles.empty() || m_vertices.size() > 0xFFFF || m_triangles.size() > 0xFFFF ||
        m_nGroupSize < 1 || m_nGroupSize > eMeshShape::MAX_GROUP_TRIANGLES || m_nLeafSize < 1)
        return false;
    Out out{*this, {}, {}, {}, {}, {}, {}, {}, false};
    int surfaces = 0;
    for (const Input& t : m_triangles) surfaces = std::max(surfaces, t.surface + 1);
    // One surface at a time, so a group never mixes surfaces. An index that no triangle uses
    // counts towards surfaces but makes no group.
    for (int s = 0; s < surfaces; ++s) {
        std::vector<int> tris;
        for (size_t i = 0; i < m_triangles.size(); ++i)
            if (m_triangles[i].surface == s) tris.push_back(int(i));
        if (!tris.empty()) out.Split(tris, 0, tris.size(), s);
    }
    std::vector<int> order(out.pending.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    out.nodes.resize(1);
    out.BuildNode(0, order, 0, order.size());
    if (out.bOverflow || out.groups.size() > 0xFFFF) return false;
    eMeshShape::Data data{m_vertices.data(),      int(m_vertices.size()),      out.planes.data(),
                          int(out.planes.size()), out.triangles.data(),        int(out.triangles.size()),
                          out.boxes.data(),       int(out.boxes.size()),       out.nodes.data(),
                          int(out.nodes.size()),  out.groups.data(),           int(out.groups.size()),
                          uint16_t(surfaces),     out.boxes[out.nodes[0].nBox]};
    shape.SetData(data);
    return true;
}

eMeshShape* eMeshShapeBuilder::Build(cMemPool* pool) const {
    eMeshShape* shape = static_cast<eMeshShape*>(cNewObject<eMeshShape>(pool, nullptr));
    if (shape && !Build(*shape)) {
        delete shape;
        return nullptr;
    }
    return shape;
}

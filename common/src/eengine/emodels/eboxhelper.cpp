/*
 * Draws a box as 12 lines or 6 quads, depending on the wireframe flag. Both modes index the same
 * eight corners through fixed tables, and faces get one colour each, shaded from their normal when
 * shading is on. If the builder cannot begin, nothing is drawn.
 */
#include "eengine/emodels/eboxhelper.h"

#include "eengine/erender/eprimbuilder_pc.h"

namespace {

// Corner bits: 4 the maximum x, 2 the maximum y, 1 the maximum z.
constexpr int EDGES[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                              {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};
// The first two corners form one edge and the last two the opposite one, in the same direction.
// First-to-second crossed with first-to-third points outwards: for {0, 4, 1, 5}, x cross z is -y,
// the minimum y side.
constexpr int FACES[6][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {2, 0, 3, 1},
                             {4, 6, 5, 7}, {1, 5, 3, 7}, {4, 0, 6, 2}};

// For example, k = 5 gives maximum x, minimum y and maximum z.
mVector3 Corner(const mBox& box, int k) {
    return mVector3(k & 4 ? box.m_max.x : box.m_min.x, k & 2 ? box.m_max.y : box.m_min.y,
                    k & 1 ? box.m_max.z : box.m_min.z);
}

}  // namespace

void eBoxHelper::Draw() const {
    mVector3 corners[8];
    for (int k = 0; k < 8; ++k) corners[k] = Corner(m_box, k);
    const mColor colour(m_nColour);
    const mVector2 uv(0.0f, 0.0f);
    ePrimBuilder builder;
    if (m_nFlags & HF_WIREFRAME) {
        if (!builder.BeginLines(12)) return;
        for (const auto& edge : EDGES) {
            builder.AddVertex(corners[edge[0]], colour, uv);
            builder.AddVertex(corners[edge[1]], colour, uv);
        }
    } else {
        if (!builder.BeginQuads(6)) return;
        const mVector3 light = GetLocalLight();
        for (const auto& face : FACES) {
            const mVector3 &a = corners[face[0]], &b = corners[face[1]], &c = corners[face[2]];
            const mColor shaded = IsShaded() ? Shade(FaceNormal(a, b, c), light, colour) : colour;
            builder.AddQuadVertex0(a, shaded, uv);
            builder.AddQuadVertex1(b, shaded, uv);
            builder.AddQuadVertex2(c, shaded, uv);
            builder.AddQuadVertex3(corners[face[3]], shaded, uv);
        }
    }
    builder.End();
    builder.Draw();
}

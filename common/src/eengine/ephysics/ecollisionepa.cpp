#include "eengine/ephysics/ecollisionepa.h"

#include "ccore/cassert.h"
#include "ccore/cpriorityqueue.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csortedset.h"
#include "eengine/ephysics/ecollisiongjk.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

namespace {

constexpr int MAX_VERTICES = 200;
constexpr int MAX_EDGES = 200;
constexpr int MAX_FACES = 200;
constexpr int MAX_QUEUE = 1000;
constexpr int MAX_FLOOD = 64;
constexpr int nMaxSilEdges = 64;
constexpr int MAX_ITERATIONS = 100;
constexpr float BOUNDARY_TOLERANCE = 0.00001f;

// A sorted-set node store over a fixed array: no allocation once built.
template <class TNode, int N>
class cFixedNodeStore {
public:
    cFixedNodeStore() : m_nFree(N) {
        for (int i = 0; i < N; ++i) m_free[i] = N - 1 - i;
    }
    TNode* Alloc() { return m_nFree ? reinterpret_cast<TNode*>(m_nodes[m_free[--m_nFree]].bytes) : nullptr; }
    void Free(TNode* p) {
        const int i = int(reinterpret_cast<Slot*>(p) - m_nodes);
        cASSERT(i >= 0 && i < N && m_nFree < N);
        if (i >= 0 && i < N && m_nFree < N) m_free[m_nFree++] = i;
    }

private:
    struct Slot {
        alignas(TNode) unsigned char bytes[sizeof(TNode)];
    };
    Slot m_nodes[N];
    int m_free[N];
    int m_nFree;
};

// A vertex of the polytope, unique by its exact coordinates.
struct Vertex {
    mVector3 p;
    int nIndex;
    bool operator<(const Vertex& o) const {
        if (p.x != o.p.x) return p.x < o.p.x;
        if (p.y != o.p.y) return p.y < o.p.y;
        return p.z < o.p.z;
    }
};

// An edge keyed by its unordered vertex pair, with the faces that run a -> b and b -> a.
struct Edge {
    int a, b;
    int nFaceAB, nFaceBA;
    bool operator<(const Edge& o) const {
        const int lo = a < b ? a : b, hi = a < b ? b : a, olo = o.a < o.b ? o.a : o.b,
                  ohi = o.a < o.b ? o.b : o.a;
        return lo != olo ? lo < olo : hi < ohi;
    }
};

struct Face {
    Edge* pEdges[3];
    mVector3 n;
    float d;
    bool bAlive, bVisited;
};

struct QueueEntry {
    int nFace;
    float d;
    // The queue pops its largest entry: the nearest face is the largest.
    bool operator<(const QueueEntry& o) const { return d > o.d; }
};

// A silhouette edge as the two first vertices of the face that will close the hole.
struct SilEdge {
    int a, b;
};

class cPolytope {
public:
    void Clear() {
        m_vertices.Clear();
        m_edges.Clear();
        m_queue.Clear();
        m_nFaces = 0;
    }
    // The vertex index of p, added when new; -1 when the set is full.
    int AddVertex(const mVector3& p) {
        const Vertex key = {p, m_vertices.GetSize()};
        auto found = m_vertices.Find(key);
        if (found.IsValid()) return found->nIndex;
        if (m_vertices.GetSize() >= MAX_VERTICES) return -1;
        m_points[key.nIndex] = p;
        return m_vertices.Insert(key)->nIndex;
    }
    bool IsVertexSetFull() const { return m_vertices.GetSize() >= MAX_VERTICES; }
    int GetEdgeRoom() const { return MAX_EDGES - m_edges.GetSize(); }
    void AddFace(int a, int b, int c);
    void RemoveFace(int f);
    Face& GetFace(int f) { return m_faces[f]; }
    bool PopNearest(float bestSq, int& face);
    bool IsQueueEmpty() const { return m_queue.IsEmpty(); }
    const mVector3& GetPoint(int i) const { return m_points[i]; }
    void EraseEdge(Edge* edge) { m_edges.Erase(*edge); }

private:
    Edge* FindOrAddEdge(int a, int b);

    cSortedSet<Vertex, cFixedNodeStore<cSortedSetNode<Vertex>, MAX_VERTICES>> m_vertices;
    cSortedSet<Edge, cFixedNodeStore<cSortedSetNode<Edge>, MAX_EDGES>> m_edges;
    cPriorityQueue<QueueEntry, MAX_QUEUE> m_queue;
    mVector3 m_points[MAX_VERTICES];
    Face m_faces[MAX_FACES];
    int m_nFaces = 0;
};

Edge* cPolytope::FindOrAddEdge(int a, int b) {
    const Edge key = {a, b, -1, -1};
    auto found = m_edges.Find(key);
    if (found.IsValid()) return &*found;
    auto added = m_edges.Insert(key);
    return added.IsValid() ? &*added : nullptr;
}

void cPolytope::AddFace(int a, int b, int c) {
    if (m_nFaces >= MAX_FACES) return;
    const int f = m_nFaces;
    Face& face = m_faces[f];
    const int v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        Edge* edge = FindOrAddEdge(v[i], v[(i + 1) % 3]);
        if (!edge) return;  // callers keep room for the edges; never half a face
        face.pEdges[i] = edge;
    }
    ++m_nFaces;
    for (int i = 0; i < 3; ++i) {
        Edge* edge = face.pEdges[i];
        (edge->a == v[i] ? edge->nFaceAB : edge->nFaceBA) = f;
    }
    mVector3 ab, bc;
    ab.Sub(m_points[b], m_points[a]);
    bc.Sub(m_points[c], m_points[b]);
    face.n.Cross(ab, bc);
    const bool degenerate = face.n.Normalize() == 0.0f;
    face.d = face.n.Dot(m_points[a]);
    face.bAlive = true;
    face.bVisited = false;
    // A face without a plane stays part of the surface but is never chosen.
    if (!degenerate && !m_queue.IsFull()) m_queue.Push({f, face.d});
}

void cPolytope::RemoveFace(int f) {
    Face& face = m_faces[f];
    face.bAlive = false;
    for (Edge* edge : face.pEdges) {
        if (edge->nFaceAB == f) edge->nFaceAB = -1;
        if (edge->nFaceBA == f) edge->nFaceBA = -1;
    }
}

bool cPolytope::PopNearest(float bestSq, int& face) {
    QueueEntry entry;
    while (!m_queue.IsEmpty()) {
        m_queue.Pop(entry);
        const Face& candidate = m_faces[entry.nFace];
        if (candidate.bAlive && candidate.d * candidate.d <= bestSq) {
            face = entry.nFace;
            return true;
        }
        if (m_queue.IsEmpty()) break;
    }
    return false;
}

cPolytope& GetPolytope() {
    static cPolytope s_polytope;
    return s_polytope;
}

// Removes the faces that w sees, starting at face, and lists the silhouette; false when the flood
// stack or the silhouette list is spent.
bool Flood(cPolytope& poly, int start, const mVector3& w, SilEdge* sil, int& nSilEdges) {
    int stack[MAX_FLOOD];
    int depth = 0;
    stack[depth++] = start;
    poly.GetFace(start).bVisited = true;
    while (depth > 0) {
        const int f = stack[--depth];
        Face& face = poly.GetFace(f);
        if (!face.bAlive) continue;
        poly.RemoveFace(f);
        for (Edge* edge : face.pEdges) {
            const int other = edge->nFaceAB >= 0 ? edge->nFaceAB : edge->nFaceBA;
            if (other < 0) {
                poly.EraseEdge(edge);
                continue;
            }
            Face& next = poly.GetFace(other);
            if (next.bVisited) continue;
            if (next.n.Dot(w) - next.d > 0.0f) {
                if (depth >= MAX_FLOOD) return false;
                next.bVisited = true;
                stack[depth++] = other;
            } else {
                if (nSilEdges >= nMaxSilEdges) return false;
                // The new face runs the edge against the surviving face.
                sil[nSilEdges++] =
                    edge->nFaceAB == other ? SilEdge{edge->b, edge->a} : SilEdge{edge->a, edge->b};
            }
        }
    }
    return true;
}

// The answer of a loop that did not settle: the nearer of two upper bounds on the depth, the
// closest support point found and the least overlap along a face normal that was expanded (that
// normal separates the shapes by exactly its overlap).
void Answer(const mVector3& best, const mVector3& normal, float overlap, mVector3& direction, float& depth) {
    direction = best;
    depth = direction.Normalize();
    if (overlap >= depth) return;
    direction = normal;
    depth = overlap;
}

// The four faces of the tetrahedron, turned outward.
void Seed(cPolytope& poly, const mVector3* s) {
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = poly.AddVertex(s[i]);
    mVector3 e1, e2, n, centre;
    e1.Sub(s[1], s[0]);
    e2.Sub(s[2], s[1]);
    n.Cross(e1, e2);
    centre.Add(s[0], s[1]);
    centre.Add(centre, s[2]);
    centre.Add(centre, s[3]);
    centre.Scale(0.25f);
    mVector3 rel;
    rel.Sub(centre, s[0]);
    if (n.Dot(rel) > 0.0f) {
        const int t = v[1];
        v[1] = v[2];
        v[2] = t;
    }
    poly.AddFace(v[0], v[1], v[2]);
    poly.AddFace(v[0], v[2], v[3]);
    poly.AddFace(v[0], v[3], v[1]);
    poly.AddFace(v[3], v[2], v[1]);
}

}  // namespace

void CollisionEPA(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                  const mVector3* simplex, mVector3& direction, float& depth, int maxIterations,
                  int& iterations) {
    static cProfileGroup s_profile("CollisionEPA");
    cProfileScope scope(&s_profile);
    cPolytope& poly = GetPolytope();
    poly.Clear();
    Seed(poly, simplex);
    mVector3 best = simplex[0];
    for (int i = 1; i < 4; ++i)
        if (simplex[i].LengthSq() < best.LengthSq()) best = simplex[i];
    const int limit = maxIterations < MAX_ITERATIONS ? maxIterations : MAX_ITERATIONS;
    iterations = 0;
    mVector3 leastNormal = best;
    float leastOverlap = 3.4028235e38f;
    SilEdge sil[nMaxSilEdges];
    for (;;) {
        int f = -1;
        if (iterations >= limit || !poly.PopNearest(best.LengthSq(), f) || poly.IsQueueEmpty()) break;
        ++iterations;
        const Face& face = poly.GetFace(f);
        mVector3 w;
        CollisionMinkowskiSupport(a, b, ta, tb, face.n, w);
        const float overlap = face.n.Dot(w);
        if (overlap - face.d < BOUNDARY_TOLERANCE) {
            direction = face.n;
            depth = face.d;
            return;
        }
        if (overlap < leastOverlap) {
            leastOverlap = overlap;
            leastNormal = face.n;
        }
        if (w.LengthSq() < best.LengthSq()) best = w;
        int nSilEdges = 0;
        if (poly.IsVertexSetFull() || !Flood(poly, f, w, sil, nSilEdges) || nSilEdges > poly.GetEdgeRoom())
            break;
        const int vw = poly.AddVertex(w);
        for (int k = 0; k < nSilEdges; ++k) poly.AddFace(sil[k].a, sil[k].b, vw);
    }
    Answer(best, leastNormal, leastOverlap, direction, depth);
}

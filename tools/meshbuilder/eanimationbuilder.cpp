/*
 * Turns per-frame float poses of every node into an eAnimation with 16-bit keys. Callers set
 * poses, flags, units and morph entries, and Build then reads them without changing the builder,
 * so it can be called again. Build first settles the translation and scale units, then goes node
 * by node, quantising the node's frames and handing them to three Channel objects that reduce
 * constant runs to one key and can share equal keys through index tables. The channels are copied
 * into the animation at the end, followed by the morph entries regrouped by frame.
 */
#include "eanimationbuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ccore/cnewobject.h"

namespace {

// Rounds to the nearest whole unit and clamps to the 16-bit range instead of wrapping. With a unit
// of 1/16384, 0.5 becomes 8192 and 1.0 becomes 16384, while 2.0 would be 32768 and is held at
// 32767. The unit must not be zero.
int16_t Quantise(float value, float unit) {
    const long q = std::lround(value / unit);
    return int16_t(std::clamp(q, -32768L, 32767L));
}

eAnimation::RotationKey RotationKeyOf(const mQuat& q) {
    return {{Quantise(q.x, eAnimation::ROTATION_UNIT), Quantise(q.y, eAnimation::ROTATION_UNIT),
             Quantise(q.z, eAnimation::ROTATION_UNIT), Quantise(q.w, eAnimation::ROTATION_UNIT)}};
}

eAnimation::VectorKey VectorKeyOf(const mVector3& v, float unit) {
    return {{Quantise(v.x, unit), Quantise(v.y, unit), Quantise(v.z, unit)}};
}

// Compares quantised values, so poses that differ by less than the rounding count as equal.
template <class Key>
bool SameKey(const Key& a, const Key& b) {
    return std::equal(std::begin(a.v), std::end(a.v), std::begin(b.v));
}

// One channel's keys and optional table, filled node by node.
template <class Key>
struct Channel {
    std::vector<Key> keys;
    std::vector<int16_t> table;
    std::map<std::vector<int16_t>, int16_t> shared;

    // Without tables each key is stored as it comes. With tables a key is stored once per channel,
    // across all nodes, and the table gets one index per key added: keys A, B, A store A and B and
    // the table 0, 1, 0.
    void Add(const Key& key, bool tables) {
        if (!tables) {
            keys.push_back(key);
            return;
        }
        const std::vector<int16_t> value(std::begin(key.v), std::end(key.v));
        // The emplace leaves an existing entry alone, so the iterator gives the index of the first
        // equal key, or of the one about to be stored.
        auto [it, added] = shared.emplace(value, int16_t(keys.size()));
        if (added) keys.push_back(key);
        table.push_back(it->second);
    }
    // Adds the node's keys: one when all are equal (the constant flag is returned), else all.
    bool AddRun(const std::vector<Key>& run, bool tables) {
        const bool constant =
            std::all_of(run.begin(), run.end(), [&](const Key& k) { return SameKey(k, run[0]); });
        if (constant)
            Add(run[0], tables);
        else
            for (const Key& k : run) Add(k, tables);
        return constant;
    }
    template <class T>
    void CopyTo(cArray<T>& out) const {
        for (const Key& k : keys) out.Add(k);
    }
};

void CopyTable(const std::vector<int16_t>& table, cArray<int16_t>& out) {
    for (int16_t i : table) out.Add(i);
}

}  // namespace

eAnimationBuilder::eAnimationBuilder(int nodes, int frames, cTime frameTime)
    : m_nNodes(nodes),
      m_nFrames(frames),
      m_frameTime(frameTime),
      m_poses(size_t(nodes * frames)),
      m_extraFlags(size_t(nodes), 0) {}

void eAnimationBuilder::SetPose(int frame, int node, const eNodePose& pose) {
    // Poses lie frame by frame, all nodes of a frame together: with 3 nodes, frame 2 of node 1 is
    // entry 7. Frame and node are not checked against the sizes given to the constructor.
    m_poses[size_t(frame * m_nNodes + node)] = pose;
}

void eAnimationBuilder::AddMorph(int frame, int channel, float value) {
    m_morphs.push_back({frame, channel, value});
}

eAnimation* eAnimationBuilder::Build(cMemPool* pool) const {
    auto* animation = static_cast<eAnimation*>(cNewObject<eAnimation>(pool, nullptr));
    float translationMax = 0.0f, scaleMax = 0.0f;
    for (const eNodePose& p : m_poses)
        for (int i = 0; i < 3; ++i) {
            translationMax = std::max(translationMax, std::fabs(p.translation[i]));
            scaleMax = std::max(scaleMax, std::fabs(p.scale[i]));
        }
    // Dividing by 32000 keeps the largest magnitude inside the 16-bit range with a little room: a
    // maximum of 64 gives a unit of 0.002 and a key of 32000. The floor of 1e-3 keeps the unit
    // above zero when all values are zero, as Quantise divides by it.
    const float translationUnit =
        m_fTranslationUnit > 0 ? m_fTranslationUnit : std::max(translationMax, 1e-3f) / 32000.0f;
    const float scaleUnit = m_fScaleUnit > 0 ? m_fScaleUnit : std::max(scaleMax, 1e-3f) / 32000.0f;
    animation->m_frameTime = m_frameTime;
    // The length counts the steps between frames, not the frames: 31 frames last 30 frame times.
    // With no frames it is 0 rather than negative.
    animation->m_length =
        m_bLength ? m_length : cTime(m_frameTime.GetTicks() * (m_nFrames > 0 ? m_nFrames - 1 : 0));
    animation->nFrames = int16_t(m_nFrames);
    animation->nNodes = int16_t(m_nNodes);
    animation->m_bLooping = m_bLooping;
    animation->m_bPartialBody = m_bPartialBody;
    animation->m_fTranslationScale = translationUnit;
    animation->m_fScaleScale = scaleUnit;
    Channel<eAnimation::RotationKey> rotations;
    Channel<eAnimation::VectorKey> translations, scales;
    for (int n = 0; n < m_nNodes; ++n) {
        uint8_t flags = m_extraFlags[size_t(n)];
        // A node left out of partial-body play adds no keys or table entries, but its flags are
        // still added below, so m_nodeFlags keeps one entry per node.
        if (!(m_bPartialBody && (flags & eAnimation::NF_NOT_PARTIAL))) {
            std::vector<eAnimation::RotationKey> r;
            std::vector<eAnimation::VectorKey> t, s;
            bool identity = true;
            for (int f = 0; f < m_nFrames; ++f) {
                const eNodePose& p = Pose(f, n);
                r.push_back(RotationKeyOf(p.rotation));
                t.push_back(VectorKeyOf(p.translation, translationUnit));
                s.push_back(VectorKeyOf(p.scale, scaleUnit));
                // Tested on the floats before quantising, so a scale that merely rounds to 1 is
                // still stored.
                identity = identity && p.scale.x == 1.0f && p.scale.y == 1.0f && p.scale.z == 1.0f;
            }
            if (rotations.AddRun(r, m_bTables)) flags |= eAnimation::NF_CONSTANT_ROTATION;
            if (translations.AddRun(t, m_bTables)) flags |= eAnimation::NF_CONSTANT_TRANSLATION;
            // An identity scale stores no key at all, not even a constant one. Where a node's
            // scale keys begin thus depends on the flags of the nodes before it.
            if (identity)
                flags |= eAnimation::NF_IDENTITY_SCALE;
            else if (scales.AddRun(s, m_bTables))
                flags |= eAnimation::NF_CONSTANT_SCALE;
            animation->m_bScale = animation->m_bScale || !identity;
        }
        animation->m_nodeFlags.Add(flags);
    }
    rotations.CopyTo(animation->m_rotationKeys);
    translations.CopyTo(animation->m_translationKeys);
    scales.CopyTo(animation->m_scaleKeys);
    // The tables are empty unless index tables were asked for, and the index arrays then stay
    // empty too.
    CopyTable(rotations.table, animation->m_rotationIndices);
    CopyTable(translations.table, animation->m_translationIndices);
    CopyTable(scales.table, animation->m_scaleIndices);
    if (!m_morphs.empty()) {
        animation->m_bMorph = true;
        for (int f = 0; f < m_nFrames; ++f) {
            // Each frame notes where its entries start and how many follow; a frame without
            // entries still gets a record with count 0. Scanning the whole list per frame groups
            // the entries by frame whatever order they were added in, keeps their order within a
            // frame, and passes over entries whose frame lies outside the animation.
            eAnimation::MorphFrame frame{uint16_t(animation->m_morphChannels.GetSize()), 0};
            for (const Morph& m : m_morphs) {
                if (m.frame != f) continue;
                animation->m_morphChannels.Add(uint8_t(m.channel));
                animation->m_morphValues.Add(Quantise(m.value, eAnimation::MORPH_UNIT));
                ++frame.nCount;
            }
            animation->m_morphFrames.Add(frame);
        }
    }
    return animation;
}

/*
 * Stores node animation as packed 16-bit keys and turns a time into poses, morph weights or the
 * motion of one node. GetKeys maps a time to two frames and a fraction; the samplers then read
 * each channel's keys at cursors that move through the nodes in order, because the nodes' runs lie
 * back to back. Read fills the arrays and accepts them only after IsValid has checked every count
 * and index, so sampling itself does no bounds checks on them. A failed read leaves the animation
 * empty.
 */
#include "eengine/emodels/eanimation.h"

#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

// No field record is given here, so a new stored member has to be added by hand to ReadBody, Write
// and CopyFrom, and to Clear if a failed read must reset it.
cCLASS_TYPE(eAnimation, "Animation", 46, cObject);
cCLASS_STARTUP(eAnimationGroup);

// Where each channel's keys (or index entries) of the current node begin.
struct eAnimation::Cursors {
    int nRotation = 0;
    int nTranslation = 0;
    int nScale = 0;

    // Past the node's entries.
    void Advance(const eAnimation& animation, uint8_t flags) {
        // The run lengths depend on the node's flags alone, so a node's position is known only by
        // adding up the runs of the nodes before it.
        nRotation += animation.RotationRun(flags);
        nTranslation += animation.TranslationRun(flags);
        nScale += animation.ScaleRun(flags);
    }
};

namespace {

constexpr float FULL_WEIGHT = 1.0f;

// Sizes the array from a stored count that the block's bytes can hold (at itemBytes each), then
// reads each item.
template <class T, class F>
bool ReadArray(cReadBlock& block, cArray<T>& out, uint32_t n, uint32_t itemBytes, F readItem) {
    // The product is taken in 64 bits: a count of 0x20000000 at 8 bytes each would wrap to 0 in 32
    // bits and pass. Checking before SetSize keeps a corrupt count from asking for a huge array.
    if (block.HasFailed() || uint64_t(n) * itemBytes > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    out.SetSize(int(n), T());
    // If the array did not reach the asked size, the loop below would write past its end.
    if (out.GetSize() != int(n)) return false;
    for (int i = 0; i < int(n); ++i) readItem(out[i]);
    return !block.HasFailed();
}

template <class T, class F>
bool ReadCountedArray(cReadBlock& block, cArray<T>& out, uint32_t itemBytes, F readItem) {
    // The count is an argument, so it is read before ReadArray starts on the items that follow it.
    return ReadArray(block, out, block.ReadU32(), itemBytes, readItem);
}

mQuat Decode(const eAnimation::RotationKey& key) {
    return mQuat(key.v[0] * eAnimation::ROTATION_UNIT, key.v[1] * eAnimation::ROTATION_UNIT,
                 key.v[2] * eAnimation::ROTATION_UNIT, key.v[3] * eAnimation::ROTATION_UNIT);
}

mVector3 Decode(const eAnimation::VectorKey& key, float unit) {
    return mVector3(key.v[0] * unit, key.v[1] * unit, key.v[2] * unit);
}

// The key indices of frames a and b in a node's run at cursor: through the table when there is one.
void KeyIndices(const cArray<int16_t>& table, int cursor, bool constant, const eAnimation::Keys& keys, int& a,
                int& b) {
    // A constant channel uses the entry at its cursor for both frames. With cursor 10 and frames 3
    // and 4, a moving channel gives 13 and 14, a constant one 10 and 10. With a table, these are
    // positions in the table, whose entries then name the keys.
    a = cursor + (constant ? 0 : keys.nA);
    b = cursor + (constant ? 0 : keys.nB);
    if (table.GetSize() > 0) {
        a = table[a];
        b = table[b];
    }
}

// True when every table entry names a key and the table (or the keys) hold exactly expected.
bool ChannelFits(int keys, const cArray<int16_t>& table, int expected) {
    // Without a table the keys are read in run order, so there must be exactly one per expected
    // entry. With a table, entries may share keys, so the key count is free but each index has to
    // be in range.
    if (table.GetSize() == 0) return keys == expected;
    if (table.GetSize() != expected) return false;
    for (int i = 0; i < table.GetSize(); ++i)
        if (table[i] < 0 || table[i] >= keys) return false;
    return true;
}

// Full weight replaces the pose outright, so the old rotation does not matter then; any other
// weight turns the old rotation towards the sample.
void ApplyRotation(mQuat& pose, const mQuat& sample, float weight) {
    if (weight == FULL_WEIGHT) {
        pose = sample;
    } else {
        // Copied because pose is both the start and the destination of the slerp.
        const mQuat from = pose;
        pose.Slerp(from, sample, weight);
    }
}

void ApplyVector(mVector3& pose, const mVector3& sample, float weight) {
    if (weight == FULL_WEIGHT)
        pose = sample;
    else
        pose.Lerp(sample, weight);
}

}  // namespace

void eMorphWeights::Blend(int channel, float value, float weight) {
    if (channel < 0 || channel >= MAX_CHANNELS) return;
    const uint32_t bit = 1u << channel;
    if (m_nMask & bit) {
        m_fValues[channel] += (value - m_fValues[channel]) * weight;
    } else {
        m_nMask |= bit;
        m_fValues[channel] = value;
    }
}

// Negative times count as 0. With a length of 100 ticks, time 250 becomes 50 when looping and 100
// when not; time 100 itself becomes 0 when looping, so a looping animation never returns its full
// length.
cTime eAnimation::WrapTime(cTime time) const {
    const int32_t length = m_length.GetTicks(), ticks = time.GetTicks() < 0 ? 0 : time.GetTicks();
    if (m_bLooping) return cTime(length > 0 ? ticks % length : 0);
    return cTime(ticks < length ? ticks : length);
}

// With 5 frames of 10 ticks and a length of 40, time 25 gives frames 2 and 3 with fraction 0.5.
eAnimation::Keys eAnimation::GetKeys(cTime time) const {
    Keys keys;
    const int32_t length = m_length.GetTicks(), frame = m_frameTime.GetTicks();
    // A zero frame time with a length would divide by zero: frame 0 as for a zero length.
    if (length <= 0 || frame <= 0 || nFrames < 1) return keys;
    const int32_t ticks = WrapTime(time).GetTicks();
    // The frame by integer division: a float quotient of a long time would not fit an int.
    keys.nA = int(ticks / frame);
    // At exactly the full length nA is already the last frame, so there is no next one to blend
    // towards.
    keys.nB = nFrames > 1 && ticks != length ? keys.nA + 1 : keys.nA;
    keys.fT = float(ticks % frame) / float(frame);
    // A length other than (nFrames - 1) frames would read past the node's run.
    const int last = nFrames - 1;
    // With 3 frames of 10 ticks but a length of 50, time 35 gives frames 3 and 4; both are pulled
    // back to frame 2 and the fraction is dropped.
    if (keys.nB > last) {
        keys.nA = keys.nA < last ? keys.nA : last;
        keys.nB = last;
        keys.fT = 0.0f;
    }
    return keys;
}

namespace {

// A channel's value at the keys, written to out: Sample takes it in place, so that no value comes
// back in registers to be stored and read again a node at a time.
void SampleRotationKeys(const cArray<eAnimation::RotationKey>& stored, const cArray<int16_t>& table,
                        int cursor, bool constant, const eAnimation::Keys& keys, mQuat& out) {
    int a, b;
    KeyIndices(table, cursor, constant, keys, a, b);
    // On a key (an update step of whole frames, the common case) the slerp would give key a
    // exactly: its weights are 1 and 0, and decoded keys hold no negative zeros that adding 0 would
    // turn positive.
    if (a == b || keys.fT == 0.0f) {
        out = Decode(stored[a]);
        return;
    }
    out.Slerp(Decode(stored[a]), Decode(stored[b]), keys.fT);
}

void SampleVectorKeys(const cArray<eAnimation::VectorKey>& stored, const cArray<int16_t>& table, int cursor,
                      bool constant, float unit, const eAnimation::Keys& keys, mVector3& out) {
    int a, b;
    KeyIndices(table, cursor, constant, keys, a, b);
    const mVector3 from = Decode(stored[a], unit);
    if (a == b)
        out = from;
    else
        out.Lerp(from, Decode(stored[b], unit), keys.fT);
}

}  // namespace

// Returns by value for GetNodeDelta, which samples one node at several times; Sample calls the
// in-place helpers directly in its loop.
mQuat eAnimation::SampleRotation(const Cursors& at, uint8_t flags, const Keys& keys) const {
    mQuat q;
    SampleRotationKeys(m_rotationKeys, m_rotationIndices, at.nRotation, flags & NF_CONSTANT_ROTATION, keys,
                       q);
    return q;
}

mVector3 eAnimation::SampleTranslation(const Cursors& at, uint8_t flags, const Keys& keys) const {
    mVector3 v;
    SampleVectorKeys(m_translationKeys, m_translationIndices, at.nTranslation,
                     flags & NF_CONSTANT_TRANSLATION, m_fTranslationScale, keys, v);
    return v;
}

mVector3 eAnimation::SampleScale(const Cursors& at, uint8_t flags, const Keys& keys) const {
    // Returns before any key is looked up, so the cursor need not point at a stored scale.
    if (flags & NF_IDENTITY_SCALE) return mVector3(1.0f, 1.0f, 1.0f);
    mVector3 v;
    SampleVectorKeys(m_scaleKeys, m_scaleIndices, at.nScale, flags & NF_CONSTANT_SCALE, m_fScaleScale, keys,
                     v);
    return v;
}

// Adds one frame's morph entries to values. Sample calls it first for frame nA with x = 1, then
// for nB with the fraction. A channel present in both frames is interpolated: 0.2 then 0.6 at x =
// 0.25 gives 0.3. A channel present in just one of them takes that value whole, as the mask shows
// it was not set before.
void eAnimation::SampleMorph(int frame, float x, float* values, uint32_t& mask) const {
    const MorphFrame& entries = m_morphFrames[frame];
    for (int k = 0; k < entries.nCount; ++k) {
        // Indexes values without a check, relying on IsValid having refused channels of
        // MAX_CHANNELS or more.
        const int c = m_morphChannels[entries.nStart + k];
        const float v = float(m_morphValues[entries.nStart + k]) * MORPH_UNIT;
        const uint32_t bit = 1u << c;
        values[c] = mask & bit ? values[c] + (v - values[c]) * x : v;
        mask |= bit;
    }
}

bool eAnimation::Sample(cTime time, float weight, eNodePose* poses, int poseCount, eMorphWeights* morph,
                        bool partialSlot) const {
    // The poses are left untouched on this and the next early return, so a caller that gets false
    // still has its old pose.
    if (m_bPartialBody && !partialSlot) {
        cREPORT("Cannot apply partial animation in full animation slot");
        return false;
    }
    if (nFrames < 1 || !poses || poseCount < nNodes) return false;
    const Keys keys = GetKeys(time);
    Cursors at;
    for (int i = 0; i < nNodes; ++i) {
        const uint8_t flags = m_nodeFlags[i];
        if (partialSlot && (flags & NF_NOT_PARTIAL)) continue;
        eNodePose& pose = poses[i];
        // A masked channel keeps whatever the pose already held, which lets another animation
        // drive it.
        if (!(flags & NF_MASK_ROTATION)) {
            mQuat rotation;
            SampleRotationKeys(m_rotationKeys, m_rotationIndices, at.nRotation, flags & NF_CONSTANT_ROTATION,
                               keys, rotation);
            ApplyRotation(pose.rotation, rotation, weight);
        }
        if (!(flags & NF_MASK_TRANSLATION)) {
            mVector3 translation;
            SampleVectorKeys(m_translationKeys, m_translationIndices, at.nTranslation,
                             flags & NF_CONSTANT_TRANSLATION, m_fTranslationScale, keys, translation);
            ApplyVector(pose.translation, translation, weight);
        }
        if (!(flags & NF_MASK_SCALE)) {
            // Starts at one, so a node with identity scale still blends the pose's scale towards 1
            // instead of leaving it alone.
            mVector3 scale(1.0f, 1.0f, 1.0f);
            if (!(flags & NF_IDENTITY_SCALE))
                SampleVectorKeys(m_scaleKeys, m_scaleIndices, at.nScale, flags & NF_CONSTANT_SCALE,
                                 m_fScaleScale, keys, scale);
            ApplyVector(pose.scale, scale, weight);
        }
        // Done after all three channels, since each of them reads at this node's own cursors.
        at.Advance(*this, flags);
    }
    if (m_bMorph && morph) {
        float values[eMorphWeights::MAX_CHANNELS] = {};
        uint32_t mask = 0;
        SampleMorph(keys.nA, 1.0f, values, mask);
        // When both keys name the same frame this pass blends each value with itself and changes
        // nothing.
        SampleMorph(keys.nB, keys.fT, values, mask);
        const int size =
            morph->m_nSize < eMorphWeights::MAX_CHANNELS ? morph->m_nSize : eMorphWeights::MAX_CHANNELS;
        // Channels that neither frame names are skipped, so they keep their weight rather than
        // being pulled to 0.
        for (int j = 0; j < size; ++j)
            if (mask & (1u << j)) morph->Blend(j, values[j], weight);
    }
    return true;
}

// Gives the node's motion from time a to time b, expressed in the node's orientation at a, and
// blends it into translation and rotation by weight. A bad node or an animation without frames
// leaves both outputs as they were.
void eAnimation::GetNodeDelta(int node, cTime a, cTime b, float weight, mVector3& translation,
                              mQuat& rotation) const {
    cASSERT(node >= 0 && node < nNodes);
    if (node < 0 || node >= nNodes || nFrames < 1) return;
    const Keys keysA = GetKeys(a), keysB = GetKeys(b);
    Cursors at;
    // Nodes that store nothing have no entries in the arrays, so they must not move the cursors;
    // IsValid counts the runs the same way.
    for (int i = 0; i < node; ++i)
        if (!StoresNothing(m_nodeFlags[i])) at.Advance(*this, m_nodeFlags[i]);
    const uint8_t flags = m_nodeFlags[node];
    const mQuat qa = SampleRotation(at, flags, keysA), qb = SampleRotation(at, flags, keysB);
    const mVector3 ta = SampleTranslation(at, flags, keysA), tb = SampleTranslation(at, flags, keysB);
    mVector3 d;
    mQuat r;
    // Wrapped between a and b: compared by time, since both may fall inside one frame.
    if (WrapTime(b).GetTicks() < WrapTime(a).GetTicks()) {
        // Default keys stand for frame 0, as in GetKeys; last names the final frame for both keys,
        // so neither sample interpolates.
        Keys first, last;
        last.nA = last.nB = nFrames - 1;
        const mQuat q0 = SampleRotation(at, flags, first), qn = SampleRotation(at, flags, last);
        const mVector3 t0 = SampleTranslation(at, flags, first), tn = SampleTranslation(at, flags, last);
        mVector3 toEnd, fromStart;
        // The motion is the part from a to the end plus the part from the start to b. If x runs
        // from 0 to 10, with 9 at a and 1 at b, the sum is (10 - 9) + (1 - 0) = 2, where a plain
        // difference would give -8.
        toEnd.Sub(tn, ta);
        fromStart.Sub(tb, t0);
        d.Add(toEnd, fromStart);
        mQuat inverseA, inverse0, r1, r2;
        inverseA.Conjugate(qa);
        inverse0.Conjugate(q0);
        r1.Mul(inverseA, qn);
        r2.Mul(inverse0, qb);
        // Rotations are joined in the same way: the turn from a to the last frame, then the turn
        // from the first frame to b.
        r.Mul(r1, r2);
    } else {
        d.Sub(tb, ta);
        mQuat inverseA;
        inverseA.Conjugate(qa);
        r.Mul(inverseA, qb);
    }
    // The difference so far is in the space the keys are stored in; undoing the rotation at a
    // makes it relative to the node's own heading.
    d = qa.UnRotateVector(d);
    ApplyVector(translation, d, weight);
    ApplyRotation(rotation, r, weight);
}

// Zero frames make Sample and GetNodeDelta return early, so the freed arrays are not indexed. The
// flags and the two scale factors keep their values, as ReadBody sets them again.
void eAnimation::Clear() {
    nFrames = nNodes = 0;
    m_length = m_frameTime = cTime();
    m_nodeFlags.Free();
    m_rotationKeys.Free();
    m_translationKeys.Free();
    m_scaleKeys.Free();
    m_rotationIndices.Free();
    m_translationIndices.Free();
    m_scaleIndices.Free();
    m_morphFrames.Free();
    m_morphChannels.Free();
    m_morphValues.Free();
}

// The order of reads is the stored format and must match Write. The three key counts come ahead of
// the scale factors, while each index table and morph array carries its count directly before its
// items.
bool eAnimation::ReadBody(cReadBlock& block) {
    m_frameTime = cTime(int32_t(block.ReadU32()));
    m_length = cTime(int32_t(block.ReadU32()));
    nFrames = block.ReadS16();
    nNodes = block.ReadS16();
    m_bLooping = block.ReadBool();
    m_bPartialBody = block.ReadBool();
    m_bScale = block.ReadBool();
    m_bMorph = block.ReadBool();
    uint32_t counts[3];
    block.ReadU32Array(3, counts);
    m_fTranslationScale = block.ReadFloat();
    m_fScaleScale = block.ReadFloat();
    // Checked before the arrays are sized: -1 nodes would turn into a count of 4294967295 when
    // cast to unsigned.
    if (nFrames < 0 || nNodes < 0 || m_frameTime.GetTicks() < 0 || m_length.GetTicks() < 0) return false;
    auto readS16 = [&](int16_t& v) { v = block.ReadS16(); };
    // Each item size is the number of bytes its reader consumes, such as 8 for four 16-bit values,
    // so the size check in ReadArray covers the whole array. The && chain keeps the order and
    // stops at the first array that fails.
    return ReadArray(block, m_nodeFlags, uint32_t(nNodes), 1, [&](uint8_t& f) { f = block.ReadU8(); }) &&
           ReadArray(block, m_rotationKeys, counts[0], 8,
                     [&](RotationKey& k) { block.ReadS16Array(4, k.v); }) &&
           ReadArray(block, m_translationKeys, counts[1], 6,
                     [&](VectorKey& k) { block.ReadS16Array(3, k.v); }) &&
           ReadArray(block, m_scaleKeys, counts[2], 6, [&](VectorKey& k) { block.ReadS16Array(3, k.v); }) &&
           ReadCountedArray(block, m_rotationIndices, 2, readS16) &&
           ReadCountedArray(block, m_translationIndices, 2, readS16) &&
           ReadCountedArray(block, m_scaleIndices, 2, readS16) &&
           ReadArray(block, m_morphFrames, m_bMorph ? uint32_t(nFrames) : 0, 4,
                     [&](MorphFrame& f) {
                         f.nStart = block.ReadU16();
                         f.nCount = block.ReadU16();
                     }) &&
           ReadCountedArray(block, m_morphChannels, 1, [&](uint8_t& c) { c = block.ReadU8(); }) &&
           ReadCountedArray(block, m_morphValues, 2, readS16);
}

// Adds up the entries the node flags call for and compares them with what was stored. The samplers
// index by cursor without checks, so a mismatch here would become a read past an array.
bool eAnimation::IsValid() const {
    int rotations = 0, translations = 0, scales = 0;
    for (int i = 0; i < nNodes; ++i) {
        const uint8_t flags = m_nodeFlags[i];
        if (StoresNothing(flags)) continue;
        rotations += RotationRun(flags);
        translations += TranslationRun(flags);
        scales += ScaleRun(flags);
    }
    if (!ChannelFits(m_rotationKeys.GetSize(), m_rotationIndices, rotations) ||
        !ChannelFits(m_translationKeys.GetSize(), m_translationIndices, translations) ||
        !ChannelFits(m_scaleKeys.GetSize(), m_scaleIndices, scales))
        return false;
    const int entries = m_morphChannels.GetSize();
    // Channels and values are parallel arrays sharing one index, so their sizes must agree.
    if (m_morphValues.GetSize() != entries) return false;
    for (int i = 0; i < entries; ++i)
        if (m_morphChannels[i] >= eMorphWeights::MAX_CHANNELS) return false;
    // A frame's entries must lie wholly inside the arrays: start 8 with count 3 needs at least 11
    // entries.
    for (int i = 0; i < m_morphFrames.GetSize(); ++i)
        if (m_morphFrames[i].nStart + m_morphFrames[i].nCount > entries) return false;
    return true;
}

bool eAnimation::Read(cFile& file, cMemPool* pool) {
    Clear();
    cReadBlock block(file, VERSION, true);
    // The steps run left to right and stop at the first failure, so IsValid looks only at arrays
    // that were read in full.
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool) && ReadBody(block) &&
              !block.HasFailed() && IsValid();
    if (!ok) {
        // Drops whatever was read before the failure, so no half-filled animation can be sampled.
        Clear();
        cRecordReadFailed(block, Type(), VERSION);
    }
    // Reached on success and on failure alike, so the block is closed either way.
    block.End();
    return ok;
}

#if !defined(KG_FINAL)
// Mirrors ReadBody field by field; a change to one needs the same change in the other and a new
// VERSION.
void eAnimation::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.WriteU32(uint32_t(m_frameTime.GetTicks()));
    block.WriteU32(uint32_t(m_length.GetTicks()));
    block.WriteS16(nFrames);
    block.WriteS16(nNodes);
    const bool flags[4] = {m_bLooping, m_bPartialBody, m_bScale, m_bMorph};
    block.WriteBools(4, flags);
    block.WriteU32(uint32_t(m_rotationKeys.GetSize()));
    block.WriteU32(uint32_t(m_translationKeys.GetSize()));
    block.WriteU32(uint32_t(m_scaleKeys.GetSize()));
    block.WriteFloat(m_fTranslationScale);
    block.WriteFloat(m_fScaleScale);
    // No count is stored for the node flags: the reader expects nNodes of them, so the array has
    // to hold exactly that many.
    for (int i = 0; i < m_nodeFlags.GetSize(); ++i) block.WriteU8(m_nodeFlags[i]);
    for (int i = 0; i < m_rotationKeys.GetSize(); ++i) block.WriteU16Array(4, m_rotationKeys[i].v);
    for (int i = 0; i < m_translationKeys.GetSize(); ++i) block.WriteU16Array(3, m_translationKeys[i].v);
    for (int i = 0; i < m_scaleKeys.GetSize(); ++i) block.WriteU16Array(3, m_scaleKeys[i].v);
    for (const cArray<int16_t>* table : {&m_rotationIndices, &m_translationIndices, &m_scaleIndices}) {
        block.WriteU32(uint32_t(table->GetSize()));
        for (int i = 0; i < table->GetSize(); ++i) block.WriteS16((*table)[i]);
    }
    if (m_bMorph)
        for (int i = 0; i < nFrames; ++i) {
            // The reader expects one record per frame whenever m_bMorph is set, so missing ones
            // are written as empty to keep the rest of the block in step.
            const MorphFrame f = i < m_morphFrames.GetSize() ? m_morphFrames[i] : MorphFrame{0, 0};
            block.WriteU16(f.nStart);
            block.WriteU16(f.nCount);
        }
    block.WriteU32(uint32_t(m_morphChannels.GetSize()));
    for (int i = 0; i < m_morphChannels.GetSize(); ++i) block.WriteU8(m_morphChannels[i]);
    block.WriteU32(uint32_t(m_morphValues.GetSize()));
    for (int i = 0; i < m_morphValues.GetSize(); ++i) block.WriteS16(m_morphValues[i]);
    block.End();
}
#endif

// A source of another type, a null cast or the object itself leaves this animation unchanged.
void eAnimation::CopyFrom(const cBase* source) {
    const eAnimation* other = DynamicCast<eAnimation>(source);
    if (!other || other == this) return;
    cObject::CopyFrom(source);
    m_length = other->m_length;
    m_frameTime = other->m_frameTime;
    nFrames = other->nFrames;
    nNodes = other->nNodes;
    m_bLooping = other->m_bLooping;
    m_bPartialBody = other->m_bPartialBody;
    m_bScale = other->m_bScale;
    m_bMorph = other->m_bMorph;
    m_fTranslationScale = other->m_fTranslationScale;
    m_fScaleScale = other->m_fScaleScale;
    m_nodeFlags = other->m_nodeFlags;
    m_rotationKeys = other->m_rotationKeys;
    m_translationKeys = other->m_translationKeys;
    m_scaleKeys = other->m_scaleKeys;
    m_rotationIndices = other->m_rotationIndices;
    m_translationIndices = other->m_translationIndices;
    m_scaleIndices = other->m_scaleIndices;
    m_morphFrames = other->m_morphFrames;
    m_morphChannels = other->m_morphChannels;
    m_morphValues = other->m_morphValues;
}

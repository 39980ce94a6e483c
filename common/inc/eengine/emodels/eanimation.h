#pragma once
// A keyframed animation of a node hierarchy: per node rotation, translation and scale keys at a
// fixed frame rate, 16-bit fixed point, with optional per-frame morph-channel weights. Immutable
// once read; playback state belongs to the model that samples it. The sampler walks the channels
// with running cursors and never searches.
//
// Keys lie node after node. Per node a channel stores one key (constant: flag 0x01, 0x02, 0x04) or
// nFrames keys; scale stores none for identity scale (0x08); a partial-body animation stores none
// for nodes it leaves out (0x10). A channel with an index table stores, in the same pattern, the
// absolute indices of its keys instead, so that equal keys are shared. Flags 0x20, 0x40 and 0x80
// mask rotation, translation and scale: the pose keeps its value.
//
// Type "eAnimation", "Animation", id 46, parent cObject, folder "Animations", extension "anm",
// flags 1. Record, version 3 only: the cObject part; frame time and length (u32 ticks); nFrames and
// nNodes (i16); the looping, partial-body, scale and morph bools; the rotation, translation and
// scale key counts (u32); the translation and scale key units (floats); nNodes flag bytes; the keys
// (4, 3 and 3 i16 each); the three index tables (u32 count, then i16); with morph data nFrames
// (start, count) pairs as i16; the morph channel bytes and the morph values (u32 count each). Every
// count is checked against what the flags imply and every index against what it names.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"
#include "mmath/mquat.h"
#include "mmath/mvector3.h"

class cReadBlock;

// What the sampler writes for one node.
struct eNodePose {
    mQuat rotation = mQuat::Identity();
    mVector3 translation = mVector3::Zero();
    mVector3 scale = mVector3(1.0f, 1.0f, 1.0f);
};

// The caller's morph accumulator: the channels written this update and one value per channel.
struct eMorphWeights {
    static constexpr int MAX_CHANNELS = 32;

    uint32_t m_nMask = 0;
    // Channels the mesh has (at most MAX_CHANNELS).
    int m_nSize = 0;
    float m_fValues[MAX_CHANNELS] = {};

    // The first write of a channel in an update stores value at full strength; later ones blend by
    // weight toward it.
    void Blend(int channel, float value, float weight);
};

class eAnimation : public cObject {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "Animations";
    static constexpr const char* TYPE_EXTENSION = "anm";
    static constexpr uint32_t TYPE_FLAGS = 1;

    // m_nodeFlags.
    static constexpr uint8_t NF_CONSTANT_ROTATION = 0x01;
    static constexpr uint8_t NF_CONSTANT_TRANSLATION = 0x02;
    static constexpr uint8_t NF_CONSTANT_SCALE = 0x04;
    static constexpr uint8_t NF_IDENTITY_SCALE = 0x08;
    static constexpr uint8_t NF_NOT_PARTIAL = 0x10;
    static constexpr uint8_t NF_MASK_ROTATION = 0x20;
    static constexpr uint8_t NF_MASK_TRANSLATION = 0x40;
    static constexpr uint8_t NF_MASK_SCALE = 0x80;

    static constexpr float ROTATION_UNIT = 1.0f / 16384.0f;
    static constexpr float MORPH_UNIT = 1.0f / 4096.0f;

    struct RotationKey {
        int16_t v[4];
    };
    struct VectorKey {
        int16_t v[3];
    };
    struct MorphFrame {
        uint16_t nStart;
        uint16_t nCount;
    };
    // The two keys around a time and the blend between them.
    struct Keys {
        int nA = 0;
        int nB = 0;
        float fT = 0.0f;
    };

    static cType* Type();

    explicit eAnimation(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // A failed read leaves the animation empty.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    cTime GetLength() const { return m_length; }
    // Looping: the time modulo the length (0 for length 0); otherwise the smaller of time and length.
    cTime WrapTime(cTime time) const;
    // Frame 0 for a zero length or frame time; otherwise the frame at the wrapped time and the next,
    // both at most nFrames - 1 (t = 0 when clamped).
    Keys GetKeys(cTime time) const;
    // Writes the animation at time into poses (one per node), replacing at weight exactly 1.0 and
    // blending otherwise, and its morph weights into morph (may be null). A partial-body animation in
    // a full-body slot is reported and changes nothing; so is nothing done for fewer poses than
    // nodes. In a partial-body slot nodes flagged NF_NOT_PARTIAL keep their pose. False when nothing
    // was sampled.
    bool Sample(cTime time, float weight, eNodePose* poses, int poseCount, eMorphWeights* morph,
                bool partialSlot) const;
    // The node's motion from time a to time b, in the node's own frame at a: the translation and
    // rotation replace out at weight 1.0 and are blended into it otherwise. When b's wrapped time
    // comes before a's, the motion to the end and from the start are added. Asserts on a node outside the
    // animation.
    void GetNodeDelta(int node, cTime a, cTime b, float weight, mVector3& translation, mQuat& rotation) const;

    int GetNumFrames() const { return nFrames; }
    int GetNumNodes() const { return nNodes; }

    cTime m_length;
    cTime m_frameTime;
    int16_t nFrames = 0;
    int16_t nNodes = 0;
    bool m_bLooping = true;
    bool m_bPartialBody = false;
    // The animation drives node scale.
    bool m_bScale = false;
    bool m_bMorph = false;
    float m_fTranslationScale = 1.0f;
    float m_fScaleScale = 1.0f;
    cArray<uint8_t> m_nodeFlags;
    cArray<RotationKey> m_rotationKeys;
    cArray<VectorKey> m_translationKeys;
    cArray<VectorKey> m_scaleKeys;
    cArray<int16_t> m_rotationIndices;
    cArray<int16_t> m_translationIndices;
    cArray<int16_t> m_scaleIndices;
    cArray<MorphFrame> m_morphFrames;
    cArray<uint8_t> m_morphChannels;
    cArray<int16_t> m_morphValues;

    // How many keys (or index entries) a channel stores for a node with the flags.
    int RotationRun(uint8_t flags) const { return flags & NF_CONSTANT_ROTATION ? 1 : nFrames; }
    int TranslationRun(uint8_t flags) const { return flags & NF_CONSTANT_TRANSLATION ? 1 : nFrames; }
    int ScaleRun(uint8_t flags) const {
        return flags & NF_IDENTITY_SCALE ? 0 : flags & NF_CONSTANT_SCALE ? 1 : nFrames;
    }
    // True when the node stores nothing (a partial-body animation's left-out node).
    bool StoresNothing(uint8_t flags) const { return m_bPartialBody && (flags & NF_NOT_PARTIAL); }

private:
    struct Cursors;

    bool ReadBody(cReadBlock& block);
    bool IsValid() const;
    void Clear();
    // Frame's morph entries into values, blending by x over channels already in mask.
    void SampleMorph(int frame, float x, float* values, uint32_t& mask) const;
    mQuat SampleRotation(const Cursors& at, uint8_t flags, const Keys& keys) const;
    mVector3 SampleTranslation(const Cursors& at, uint8_t flags, const Keys& keys) const;
    mVector3 SampleScale(const Cursors& at, uint8_t flags, const Keys& keys) const;
};

// The group of animations: id 47, "AnimationGroup".
cGROUP_CLASS(eAnimationGroup, eAnimation, 47);

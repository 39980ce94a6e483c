#pragma once
// Builds animations for tests, benchmarks, fuzz seeds and demo content from per-frame float poses
// of every node. Keys are quantised to 16 bits (rotations in units of 1/16384, translations and
// scales in units chosen from their largest magnitude unless given); constant channels and identity
// scale are detected, index tables shared between equal keys are optional, and nodes can be left
// out of partial-body play or have channels masked. Morph frames take (channel, value) entries.

#include <cstdint>
#include <vector>

#include "ccore/ctime.h"
#include "eengine/emodels/eanimation.h"

class cMemPool;

class eAnimationBuilder {
public:
    // frames poses of nodes nodes, frameTime ticks apart; identity poses until set.
    eAnimationBuilder(int nodes, int frames, cTime frameTime);

    void SetPose(int frame, int node, const eNodePose& pose);
    void SetLooping(bool looping) { m_bLooping = looping; }
    // A partial-body animation stores nothing for nodes flagged NF_NOT_PARTIAL.
    void SetPartialBody(bool partial) { m_bPartialBody = partial; }
    void SetIndexTables(bool tables) { m_bTables = tables; }
    // Flags NF_NOT_PARTIAL and the masks, added to what is detected.
    void AddNodeFlags(int node, uint8_t flags) { m_extraFlags[size_t(node)] |= flags; }
    // Key units; 0 picks the unit from the largest magnitude.
    void SetUnits(float translation, float scale) {
        m_fTranslationUnit = translation;
        m_fScaleUnit = scale;
    }
    // A morph entry of the frame (channel 0-31, value in the 1/4096 units' range).
    void AddMorph(int frame, int channel, float value);
    // A length other than (frames - 1) frame times.
    void SetLength(cTime length) {
        m_length = length;
        m_bLength = true;
    }

    // A new animation in the pool.
    eAnimation* Build(cMemPool* pool) const;

private:
    struct Morph {
        int frame;
        int channel;
        float value;
    };

    const eNodePose& Pose(int frame, int node) const { return m_poses[size_t(frame * m_nNodes + node)]; }

    int m_nNodes;
    int m_nFrames;
    cTime m_frameTime;
    cTime m_length;
    bool m_bLength = false;
    bool m_bLooping = true;
    bool m_bPartialBody = false;
    bool m_bTables = false;
    float m_fTranslationUnit = 0.0f;
    float m_fScaleUnit = 0.0f;
    std::vector<eNodePose> m_poses;
    std::vector<uint8_t> m_extraFlags;
    std::vector<Morph> m_morphs;
};

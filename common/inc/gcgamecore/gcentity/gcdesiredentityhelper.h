#pragma once
// The selection of a desired entity: a kind, up to two relations walked from the entity it gives,
// and a fixed entity. Kinds (texts in Describe): 0 none; 1 the initiator, 2-4 participants 1-3;
// 5-8 the entities of players 0-3; 9 the fixed entity; 10 the iterator; 11, 12 temporary objects 1
// and 2; 13-15 the player whose index is temporary value 1-3; 16-18 temporary objects 3-5; 19, 20
// the player of temporary values 4 and 5; 21 the current map's entity; 22 temporary object 6; any
// other none. Relations: 0 Self, 1 Parent, 2 Originator; any other leaves the entity as it is.
// With no script running every kind selects nothing, without a report.
//
// A plain record, used by value. Its record is a version-2 block: kind, relation 1 and relation 2
// as one signed byte each, then the handle's record; read field by field whatever version it carries.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctextwriter.h"

class cReadBlock;
class cWriteBlock;
class gcEntity;

class gcDesiredEntityHelper {
public:
    static constexpr uint32_t VERSION = 2;

    enum eKind : int8_t {
        KIND_NONE = 0,
        KIND_INITIATOR = 1,
        KIND_PARTICIPANT3 = 4,
        KIND_PLAYER1 = 5,
        KIND_PLAYER4 = 8,
        KIND_FIXED = 9,
        KIND_ITERATOR = 10,
        KIND_TEMPOBJECT1 = 11,
        KIND_TEMPOBJECT2 = 12,
        KIND_PLAYERTEMP1 = 13,
        KIND_PLAYERTEMP3 = 15,
        KIND_TEMPOBJECT3 = 16,
        KIND_TEMPOBJECT5 = 18,
        KIND_PLAYERTEMP4 = 19,
        KIND_PLAYERTEMP5 = 20,
        KIND_MAP = 21,
        KIND_TEMPOBJECT6 = 22,
        NUM_KINDS = 23,
    };
    enum eRelation : int8_t { RELATION_SELF = 0, RELATION_PARENT = 1, RELATION_ORIGINATOR = 2 };

    // The kind's text; "?" outside the table (kind 9's is the fixed entity's name, see Describe).
    static const char* GetKindName(int kind);
    // "Self", "Parent", "Originator"; "?" for any other.
    static const char* GetRelationName(int relation);
    // The entity of one relation step; any other relation leaves it as it is.
    static gcEntity* ApplyRelation(gcEntity* entity, int relation);

    // The entity of the kind in the innermost script context; with bReport a null result reports
    // "Action/Evaluation selects invalid entity." (never for kind 0 or with no script running).
    gcEntity* ResolveKind(bool bReport) const;
    // ResolveKind, then relation 1 and, after it, relation 2; a relation step that gives null is
    // reported with bReport. Relation 2 counts only after a relation 1 other than Self.
    gcEntity* Resolve(bool bReport) const;
    // The kind's text ("[???]" for a fixed entity that is gone), then ".<relation>" per relation.
    void Describe(cTextWriter& text) const;

#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
    // False when the block failed.
    bool Read(cReadBlock& block);

    int8_t m_nKind = KIND_INITIATOR;
    int8_t m_nRelation1 = RELATION_SELF;
    int8_t m_nRelation2 = RELATION_SELF;
    cHandleT<gcEntity> m_hObject;
};

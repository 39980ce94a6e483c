/*
 * Lists the value-family rows for entity queries, object checks, navigation and points, with the
 * helpers that fill their objects. Most rows have one version; the sound frequency and direction
 * rows also carry older ones. For those, a Lay function writes the bytes of an old record by hand
 * and the matching Expect function fills an object with what reading that record should give.
 * Fill, Lay and Expect therefore have to change together, field by field and in record order.
 * Selections of participant 3 are used throughout so that a filled entity differs from an
 * untouched one.
 */
#pragma once
// The value family's rows of the entity query, object, navigation and point values.

#include <vector>

#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcvalue/gcvalentityconstant.h"
#include "gcgamecore/gcvalue/gcvalentitydirection.h"
#include "gcgamecore/gcvalue/gcvalentitydistance.h"
#include "gcgamecore/gcvalue/gcvalentityhasanimation.h"
#include "gcgamecore/gcvalue/gcvalentityhasconstants.h"
#include "gcgamecore/gcvalue/gcvalentityhastimesince.h"
#include "gcgamecore/gcvalue/gcvalentityhasvariables.h"
#include "gcgamecore/gcvalue/gcvalentityisactive.h"
#include "gcgamecore/gcvalue/gcvalentityisattacking.h"
#include "gcgamecore/gcvalue/gcvalentityisinfluid.h"
#include "gcgamecore/gcvalue/gcvalentityislocallycontrolled.h"
#include "gcgamecore/gcvalue/gcvalentityisvalid.h"
#include "gcgamecore/gcvalue/gcvalentitypathdirection.h"
#include "gcgamecore/gcvalue/gcvalentitypathdistance.h"
#include "gcgamecore/gcvalue/gcvalentityscreenvalue.h"
#include "gcgamecore/gcvalue/gcvalentitysoundfrequency.h"
#include "gcgamecore/gcvalue/gcvalentitytimesince.h"
#include "gcgamecore/gcvalue/gcvalentityvariable.h"
#include "gcgamecore/gcvalue/gcvalentityvelocity.h"
#include "gcgamecore/gcvalue/gcvalnavmeshdirection.h"
#include "gcgamecore/gcvalue/gcvalobjectcompare.h"
#include "gcgamecore/gcvalue/gcvalobjecthascategory.h"
#include "gcgamecore/gcvalue/gcvalobjecthasrelation.h"
#include "gcgamecore/gcvalue/gcvalobjectisvalid.h"
#include "gcgamecore/gcvalue/gcvalpointvalue.h"
#include "valuefamily.h"

namespace tEntityValueRows {

using Children = std::vector<cBase*>;

// An unchecked downcast: the class named here must be the one whose Type is in the row that uses
// the helper.
template <class T>
T& Of(cBase& object) {
    return static_cast<T&>(object);
}

// The entity selection set off its default: participant 3.
inline void Participant(gcDesiredEntity& entity) {
    entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
}
// The entry selection fixed on entry i of the game's message enumeration.
inline void FixEntry(gcDesiredEnumerationEntry& entry, int i) {
    // Both parts are needed: the kind says that the entry is fixed, and m_Fixed says which one.
    // Entry 2 prints as "Messages.E2".
    entry.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
    entry.m_Selection.m_Fixed = ValueFamilyTest::Message(i);
}
// An owned entity selection of the kind.
inline gcDesiredEntity* Selection(ValueFamilyTest& test, cBase& owner, int8_t kind) {
    // The selection is made with the given owner, so the caller only has to store it in the
    // value's slot. Everything but the kind stays as constructed.
    auto* selection = test.Make<gcDesiredEntity>(&owner);
    selection->m_Helper.m_nKind = kind;
    return selection;
}

// Entity selection and entry: the five classes of that record.
template <class T>
Children EntityEntry(ValueFamilyTest&, cBase& object) {
    auto& value = Of<T>(object);
    Participant(value.m_Entity);
    FixEntry(value.m_Entry, 2);
    // Both children are members of the value, so their addresses are returned, the entity before
    // the entry.
    return {&value.m_Entity, &value.m_Entry};
}
template <class T>
Children EntityOnly(ValueFamilyTest&, cBase& object) {
    // Leaves the value's other fields untouched, so a row can set its own either before or after
    // this call.
    Participant(Of<T>(object).m_Entity);
    return {&Of<T>(object).m_Entity};
}
template <class T>
Children EntityEnumeration(ValueFamilyTest&, cBase& object) {
    auto& value = Of<T>(object);
    Participant(value.m_Entity);
    // Message 1 serves only to reach the enumeration that owns it; any other message of that
    // enumeration would give the same result, which prints as "Messages".
    value.m_hEnumeration = ValueFamilyTest::Message(1).GetOwner();
    // The enumeration is held by handle rather than made for this value, yet it is reported as a
    // child like the entity.
    return {&value.m_Entity, value.m_hEnumeration.Get()};
}

inline Children FillSoundFrequency(ValueFamilyTest& test, cBase& object) {
    auto& value = Of<gcValEntitySoundFrequency>(object);
    Participant(value.m_Entity);
    value.m_Channel.Set(test.Number(2.0f, &value));
    // Volume on with pitch and update off gives the text "SoundVolumeOffset". The last two are
    // also the opposite of what ExpectSoundFrequency sets for old records, so a current record and
    // an old one cannot be mistaken for each other.
    value.m_bVolume = true;
    value.m_bPitch = false;
    value.m_bUpdate = false;
    return {&value.m_Entity, value.m_Channel.Get()};
}
// The entity selection of participant 3: the desired-object block (no relationship), the helper's
// (kind, two relations, no fixed entity) and an empty relation entry.
inline void LayEntity(cRecordBytes& bytes, int8_t kind) {
    // Opens the outer entity block, which stays open until the last End of this function; the
    // nested block on this line is closed at once.
    bytes.Block(gcDesiredEntity::VERSION).Block(1).NoObject().End();
    // The kind is the only byte that varies, which lets LayDirection use the same layout for an
    // initiator inside its camera.
    bytes.Block(2).U8(uint8_t(kind)).U8(0).U8(0).NullHandle().End();
    bytes.Block(gcDesiredEnumerationEntry::VERSION)
        .Block(1)
        .U8(gcDesiredEnumerationEntry::ENUMSEL_FIXED)
        .U8(0);
    // Finishes the inner selection block with no entry, then adds the missing object and closes
    // the entry block around it. The number of End calls must match the blocks opened, or every
    // field after this one would sit at the wrong depth.
    bytes.NullHandle().Int(0).End().NoObject().End();
    bytes.End();
}
inline void LayParticipant(cRecordBytes& bytes) {
    LayEntity(bytes, gcDesiredEntityHelper::KIND_PARTICIPANT3);
}
// Versions 1 and 2: the entity and the channel, then from 2 the volume flag.
template <uint32_t VERSION>
void LaySoundFrequency(ValueFamilyTest&, cRecordBytes& bytes) {
    // The version goes into the block header, and it also decides below which fields follow.
    bytes.Block(VERSION);
    ValueFamilyTest::ValueBase(bytes, true);
    LayParticipant(bytes);
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    // Version 1 stops after the channel. Neither version writes pitch or update, which is why
    // ExpectSoundFrequency has to state them itself.
    if (VERSION >= 2) bytes.Bool(true);
    bytes.End();
}
template <bool VOLUME>
void ExpectSoundFrequency(ValueFamilyTest& test, cBase& object) {
    // Starts from the current fill and then overrides the three flags, so the entity and channel 2
    // are shared with the laid record.
    FillSoundFrequency(test, object);
    auto& value = Of<gcValEntitySoundFrequency>(object);
    // False for version 1, whose record has no volume flag, and true for version 2, which stores
    // true.
    value.m_bVolume = VOLUME;
    // Old records say nothing of pitch and update; both are expected to be on after reading one.
    value.m_bPitch = true;
    value.m_bUpdate = true;
}

// Every direction field set; from version 10 the camera, from 11 the source node index.
template <uint32_t VERSION = gcValEntityDirection::VERSION>
Children FillDirectionUpTo(ValueFamilyTest& test, cBase& object) {
    // The template argument limits the fill to what a record of that version can hold. The table
    // row uses the default, the current version, while ExpectDirection passes 9 or 10.
    auto& value = Of<gcValEntityDirection>(object);
    value.m_nOutput = gcValEntityDirection::OUTPUT_PITCH;
    Participant(value.m_Source);
    value.m_TargetEntity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    value.m_SourceNode = cName("Muzzle");
    value.m_TargetNode = cName("Head");
    // The numbers run from 1 to 6, each used once, so two swapped fields would show up as a wrong
    // value.
    value.m_TargetIndex.Set(test.Number(1.0f, &value));
    value.m_bLead = 1;
    value.m_Speed.Set(test.Number(2.0f, &value));
    value.m_GravityScale.Set(test.Number(3.0f, &value));
    value.m_nTarget = gcValEntityDirection::TARGET_ENTITY;
    value.m_bRelative = true;
    value.m_OffsetAmount.Set(test.Number(4.0f, &value));
    value.m_bHighArc = true;
    value.m_bCorrection = true;
    value.m_nOffset = gcValEntityDirection::OFFSET_CIRCLE;
    value.m_OffsetAngle.Set(test.Number(5.0f, &value));
    // Below version 10 the camera stays as constructed, and below 11 the source index stays empty,
    // because older records have neither.
    if (VERSION >= 10) value.m_TargetCamera.m_nCamera = gcDesiredCamera::CAMERA_CURRENT;
    if (VERSION >= 11) value.m_SourceIndex.Set(test.Number(6.0f, &value));
    // For versions 9 and 10 the last element is null, as no source index was set. That does no
    // harm there, since ExpectDirection drops the list; the row's own fill is version 11, where
    // all ten are present.
    return {&value.m_Source,
            &value.m_TargetEntity,
            value.m_TargetIndex.Get(),
            value.m_Speed.Get(),
            value.m_GravityScale.Get(),
            &value.m_TargetPoint,
            value.m_OffsetAmount.Get(),
            value.m_OffsetAngle.Get(),
            &value.m_TargetCamera,
            value.m_SourceIndex.Get()};
}
template <uint32_t VERSION>
void ExpectDirection(ValueFamilyTest& test, cBase& object) {
    // Only the filled fields matter here, so the returned children are ignored.
    FillDirectionUpTo<VERSION>(test, object);
}
template <uint32_t VERSION>
void LayDirection(ValueFamilyTest& test, cRecordBytes& bytes) {
    // Writes the fields in the order of the record, with the same values that FillDirectionUpTo
    // sets. A value changed in one of the two has to be changed in the other.
    bytes.Block(VERSION);
    ValueFamilyTest::ValueBase(bytes, false);
    bytes.U32(gcValEntityDirection::OUTPUT_PITCH);
    // Two identical entities in a row: the source first, then the target entity.
    LayParticipant(bytes);
    LayParticipant(bytes);
    bytes.Bytes(test.FieldBytes(cName("Muzzle"))).Bytes(test.FieldBytes(cName("Head")));
    ValueFamilyTest::NumberRecord(bytes, 1.0f);
    // The lead setting takes a full 32-bit field, unlike the flags further down, which are written
    // with Bool.
    bytes.U32(1);
    ValueFamilyTest::NumberRecord(bytes, 2.0f);
    ValueFamilyTest::NumberRecord(bytes, 3.0f);
    bytes.U32(gcValEntityDirection::TARGET_ENTITY);
    // The point selection as made: fixed on nothing.
    bytes.Block(1).Block(1).NoObject().End();
    // Two End calls close this helper block and the point's outer block, which the line before
    // left open.
    bytes.Block(3).U32(uint32_t(gcDesiredObjectHelper::KIND_FIXED)).NullHandle().End().End();
    bytes.Bool(true);
    ValueFamilyTest::NumberRecord(bytes, 4.0f);
    bytes.Bool(true).Bool(true).U32(gcValEntityDirection::OFFSET_CIRCLE);
    ValueFamilyTest::NumberRecord(bytes, 5.0f);
    // Version 10 appends the target camera. The source index of version 11 is never written, as
    // this layout is used only for 9 and 10.
    if (VERSION >= 10) {
        bytes.Block(gcDesiredCamera::VERSION).U32(uint32_t(gcDesiredCamera::CAMERA_CURRENT));
        // FillDirectionUpTo sets only the camera's own kind, so the entity inside it must be laid
        // just as a new camera holds it for the two objects to agree.
        LayEntity(bytes, gcDesiredEntityHelper::KIND_INITIATOR);
        bytes.End();
    }
    bytes.End();
}

inline std::vector<ValueFamilyRow> Rows() {
    return {
        {"ValEntityConstant",
         &gcValEntityConstant::Type,
         2,
         2,
         &EntityEntry<gcValEntityConstant>,
         "<Participant3>.Constant[Messages.E2]",
         {}},
        {"ValEntityHasAnimation",
         &gcValEntityHasAnimation::Type,
         2,
         2,
         &EntityEntry<gcValEntityHasAnimation>,
         "<Participant3>.HasAnimation[Messages.E2]",
         {}},
        {"ValEntityHasConstants",
         &gcValEntityHasConstants::Type,
         1,
         1,
         &EntityEnumeration<gcValEntityHasConstants>,
         "<Participant3>.HasConstants[Messages]",
         {}},
        {"ValEntityHasTimeSince",
         &gcValEntityHasTimeSince::Type,
         2,
         2,
         &EntityEntry<gcValEntityHasTimeSince>,
         "<Participant3>.HasTimeSince[Messages.E2]",
         {}},
        {"ValEntityHasVariables",
         &gcValEntityHasVariables::Type,
         1,
         1,
         &EntityEnumeration<gcValEntityHasVariables>,
         "<Participant3>.HasVariables[Messages]",
         {}},
        {"ValEntityIsActive",
         &gcValEntityIsActive::Type,
         1,
         1,
         &EntityOnly<gcValEntityIsActive>,
         "<Participant3>.IsActive( )",
         {}},
        {"ValEntityIsAttacking",
         &gcValEntityIsAttacking::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // The entry is filled and returned as a child although the partial-body text has no
             // place for it.
             Children children = EntityEntry<gcValEntityIsAttacking>(test, object);
             Of<gcValEntityIsAttacking>(object).m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
             return children;
         },
         "<Participant3>.IsPartialBodyAttackActive( )",
         {}},
        {"ValEntityIsInFluid",
         &gcValEntityIsInFluid::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             // The node is a name and not an object, so it shows in the text but not among the
             // children.
             Of<gcValEntityIsInFluid>(object).m_HelperNode = cName("Feet");
             return EntityOnly<gcValEntityIsInFluid>(test, object);
         },
         "<Participant3>.IsInFluid( Feet )",
         {}},
        {"ValEntityIsLocallyControlled",
         &gcValEntityIsLocallyControlled::Type,
         1,
         1,
         &EntityOnly<gcValEntityIsLocallyControlled>,
         "<Participant3>.IsLocallyControlled( )",
         {}},
        {"ValEntityIsValid",
         &gcValEntityIsValid::Type,
         2,
         2,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = Of<gcValEntityIsValid>(object);
             Participant(value.m_Entity);
             // The template check is switched on so that the template selection appears in the
             // text's parentheses; both selections are returned.
             value.m_bCheckTemplate = true;
             value.m_Template.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_INITIATOR;
             return Children{&value.m_Entity, &value.m_Template};
         },
         "<Participant3>.IsValidEntity( ?\?\? )",
         {}},
        {"ValEntitySoundFrequency",
         &gcValEntitySoundFrequency::Type,
         3,
         1,
         &FillSoundFrequency,
         "<Participant3>.SoundVolumeOffset[2.000]",
         {{1, &LaySoundFrequency<1>, &ExpectSoundFrequency<false>},
          {2, &LaySoundFrequency<2>, &ExpectSoundFrequency<true>}}},
        {"ValEntityTimeSince",
         &gcValEntityTimeSince::Type,
         2,
         2,
         &EntityEntry<gcValEntityTimeSince>,
         "<Participant3>.TimeSince[Messages.E2]",
         {}},
        {"ValEntityVariable",
         &gcValEntityVariable::Type,
         2,
         2,
         &EntityEntry<gcValEntityVariable>,
         "<Participant3>.Variable[Messages.E2]",
         {}},
        {"ValEntityVelocity",
         &gcValEntityVelocity::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             Of<gcValEntityVelocity>(object).m_nOutput = 4;
             return EntityOnly<gcValEntityVelocity>(test, object);
         },
         "<Participant3>.?\?\?",
         {}},
        {"ValObjectCompare",
         &gcValObjectCompare::Type,
         3,
         3,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValObjectCompare>(object);
             // The two sides get different kinds, so the text would show it if first and second
             // were exchanged.
             value.m_pFirst.Set(Selection(test, value, gcDesiredEntityHelper::KIND_PARTICIPANT3));
             value.m_pSecond.Set(Selection(test, value, gcDesiredEntityHelper::KIND_INITIATOR));
             return Children{value.m_pFirst.Get(), value.m_pSecond.Get()};
         },
         "( Entity( <Participant3> ) == Entity( <Initiator> ) )",
         {}},
        {"ValObjectHasCategory",
         &gcValObjectHasCategory::Type,
         3,
         3,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValObjectHasCategory>(object);
             value.m_pObject.Set(Selection(test, value, gcDesiredEntityHelper::KIND_PARTICIPANT3));
             // Uses entry 3 where the entity rows use 2, and the text ends in "E3" accordingly.
             FixEntry(value.m_Entry, 3);
             return Children{value.m_pObject.Get(), &value.m_Entry};
         },
         "<Participant3>.HasSearchCategory( Messages.E3 )",
         {}},
        {"ValObjectHasRelation",
         &gcValObjectHasRelation::Type,
         3,
         3,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValObjectHasRelation>(object);
             value.m_pObject.Set(Selection(test, value, gcDesiredEntityHelper::KIND_PARTICIPANT3));
             FixEntry(value.m_Entry, 3);
             // The flag changes no child; with it set, the text reads "HasValidObjectInRelation".
             value.m_bRequireObject = true;
             return Children{value.m_pObject.Get(), &value.m_Entry};
         },
         "<Participant3>.HasValidObjectInRelation( Messages.E3 )",
         {}},
        {"ValObjectIsValid",
         &gcValObjectIsValid::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValObjectIsValid>(object);
             // The slot holds a general object, so the text names the type of what it was given:
             // "[Entity]".
             value.m_pObject.Set(Selection(test, value, gcDesiredEntityHelper::KIND_PARTICIPANT3));
             return Children{value.m_pObject.Get()};
         },
         "<Participant3>.IsValid( [Entity] )",
         {}},
        {"ValNavMeshDirection",
         &gcValNavMeshDirection::Type,
         10,
         10,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValNavMeshDirection>(object);
             Participant(value.m_Entity);
             value.m_pTarget.Set(Selection(test, value, gcDesiredEntityHelper::KIND_INITIATOR));
             // The 7 steps do not show in the text, so only the object's field carries them.
             value.m_nSteps = 7;
             value.m_nFlags =
                 gcValNavMeshDirection::FLAG_STORE_DISTANCE | gcValNavMeshDirection::FLAG_FROM_ABOVE;
             value.m_TargetNode = cName("Head");
             // The index counts from zero but prints counting from one: 3 appears as "Temp4".
             value.m_nTempIndex = 3;
             return Children{&value.m_Entity, value.m_pTarget.Get()};
         },
         "<Participant3>.NavMeshHeading[Entity( <Initiator> )] ( node: Head )( store dist in Temp4 )",
         {}},
        {"ValPointValue",
         &gcValPointValue::Type,
         1,
         1,
         [](ValueFamilyTest&, cBase& object) {
             auto& value = Of<gcValPointValue>(object);
             value.m_nSource = gcValPointValue::SOURCE_POINT;
             value.m_nOutput = 4;
             // The point takes its kind from the object helper, not the entity helper used by most
             // rows; the selection is a member and the only child.
             value.m_Point.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
             return Children{&value.m_Point};
         },
         "?\?\?( ?\?\? ).?\?\?",
         {}},
        {"ValEntityDirection",
         &gcValEntityDirection::Type,
         11,
         9,
         &FillDirectionUpTo<>,
         "<Participant3>.Muzzle6.000.Relative?\?\?To( <Participant3>.Head1.000 )",
         {{9, &LayDirection<9>, &ExpectDirection<9>}, {10, &LayDirection<10>, &ExpectDirection<10>}}},
        {"ValEntityDistance",
         &gcValEntityDistance::Type,
         7,
         7,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValEntityDistance>(object);
             Participant(value.m_Source);
             value.m_TargetEntity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
             // With the target set to an entity, the point is not printed, but it is filled and
             // returned as a child all the same.
             value.m_TargetPoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
             value.m_SourceNode = cName("Muzzle");
             value.m_TargetNode = cName("Head");
             value.m_nTarget = gcValEntityDistance::TARGET_ENTITY;
             // Axis 4 is the one printed as "XY"; together with the two flags it gives
             // "RelativeToDistanceSquaredXY".
             value.m_nAxis = 4;
             value.m_bSquared = true;
             value.m_bRelative = true;
             // Each index prints straight after its node name, so "Muzzle" with 1 becomes
             // "Muzzle1.000" and "Head" with 2 becomes "Head2.000".
             value.m_SourceIndex.Set(test.Number(1.0f, &value));
             value.m_TargetIndex.Set(test.Number(2.0f, &value));
             return Children{&value.m_Source, &value.m_TargetEntity, &value.m_TargetPoint,
                             value.m_SourceIndex.Get(), value.m_TargetIndex.Get()};
         },
         "<Participant3>.Muzzle1.000.RelativeToDistanceSquaredXY( <Initiator>.Head2.000 )",
         {}},
        {"ValEntityPathDirection",
         &gcValEntityPathDirection::Type,
         2,
         2,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValEntityPathDirection>(object);
             value.m_nOutput = 3;
             value.m_nParamSource = 1;
             // A negative number that the text does not show; it differs from zero, so a lost or
             // unsigned field would be noticeable.
             value.m_nUnused = -5;
             return EntityOnly<gcValEntityPathDirection>(test, object);
         },
         "<Participant3>.Path?\?\??\?\?",
         {}},
        {"ValEntityPathDistance",
         &gcValEntityPathDistance::Type,
         1,
         1,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValEntityPathDistance>(object);
             Participant(value.m_Entity);
             value.m_nUnused = -5;
             value.m_nOutput = 2;
             value.m_nParamSource = gcValEntityPathDistance::PARAM_VALUE;
             // The parameter 1.5 is missing from the text but is a child, so it has to be in the
             // returned list.
             value.m_Param.Set(test.Number(1.5f, &value));
             return Children{&value.m_Entity, value.m_Param.Get()};
         },
         "<Participant3>.Path?\?\?To?\?\?",
         {}},
        {"ValEntityScreenValue",
         &gcValEntityScreenValue::Type,
         4,
         4,
         [](ValueFamilyTest& test, cBase& object) {
             auto& value = Of<gcValEntityScreenValue>(object);
             Participant(value.m_Entity);
             value.m_Node = cName("Head");
             value.m_Camera.m_nCamera = 3;
             value.m_nOutput = gcValEntityScreenValue::OUTPUT_ON_SCREEN;
             value.m_bLead = 1;
             value.m_Speed.Set(test.Number(1.0f, &value));
             // This number has no place in the text either, yet it is a child slot like the speed
             // and the height offset and keeps its position between them.
             value.m_Unused.Set(test.Number(2.0f, &value));
             value.m_HeightOffset.Set(test.Number(3.0f, &value));
             return Children{&value.m_Entity, &value.m_Camera, value.m_Speed.Get(), value.m_Unused.Get(),
                             value.m_HeightOffset.Get()};
         },
         "<Participant3>.Screen?\?\?",
         {}},
    };
}

}  // namespace tEntityValueRows

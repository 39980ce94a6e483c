/*
 * Describes each action class as data: a tActionRow holds numbers taken from the class and plain
 * function pointers made from lambdas that capture nothing. A group function such as tFlowRows
 * builds one row with tRow, adds what differs from the defaults, pushes a copy and assigns a fresh
 * tRow result for the next class, so no setting leaks from row to row. An object has to go through
 * its row's fill function first, because the visit, parameter and lay functions dereference or
 * print what that function stored. The lay functions branch on the record version, and the checks
 * of old versions mirror those branches. tActionRows joins the groups once, on first use.
 */
#pragma once
// The action family's table: one row per class registered under gcAction (and the case range),
// each with a filler that sets every field away from its default, the filled object's line, the
// record laid by hand for each version the class reads, and what its operands, lists and visit
// hold. The family test (actionfamily_test.cpp) runs every check over every row; the fuzz target
// reads records of the rows' classes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cbase.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcaction/actiontestnodes.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdocamerafollowentity.h"
#include "gcgamecore/gcaction/gcdocameralookfromentitynode.h"
#include "gcgamecore/gcaction/gcdocameralookfrompoint.h"
#include "gcgamecore/gcaction/gcdocameramode.h"
#include "gcgamecore/gcaction/gcdocameraop.h"
#include "gcgamecore/gcaction/gcdochangestate.h"
#include "gcgamecore/gcaction/gcdodecalspawn.h"
#include "gcgamecore/gcaction/gcdoentitysendmessage.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdofunction.h"
#include "gcgamecore/gcaction/gcdoloadmap.h"
#include "gcgamecore/gcaction/gcdoloadregionset.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcaction/gcdoplay2dsound.h"
#include "gcgamecore/gcaction/gcdoplaycinematic.h"
#include "gcgamecore/gcaction/gcdoplaymovie.h"
#include "gcgamecore/gcaction/gcdoplayerassigncontroller.h"
#include "gcgamecore/gcaction/gcdoplayersetavataroffset.h"
#include "gcgamecore/gcaction/gcdoplayersetentity.h"
#include "gcgamecore/gcaction/gcdoplayersetviewport.h"
#include "gcgamecore/gcaction/gcdoplayerwarp.h"
#include "gcgamecore/gcaction/gcdoportalactivate.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"
#include "gcgamecore/gcaction/gcdoseteventobject.h"
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"
#include "gcgamecore/gcaction/gcdosetstringvalue.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdostatefunction.h"
#include "gcgamecore/gcaction/gcdostateparenthandler.h"
#include "gcgamecore/gcaction/gcdoswitch.h"
#include "gcgamecore/gcaction/gcdoswitchcase.h"
#include "gcgamecore/gcaction/gcdotablequery.h"
#include "gcgamecore/gcaction/gcdotimeractivate.h"
#include "gcgamecore/gcaction/gcdotriggeractivate.h"
#include "gcgamecore/gcaction/gcdowhile.h"
#include "gcgamecore/gcaction/gcdoconsoleop.h"
#include "gcgamecore/gcaction/gcdolobbyconfiguregame.h"
#include "gcgamecore/gcaction/gcdolobbyfriendop.h"
#include "gcgamecore/gcaction/gcdolobbymailop.h"
#include "gcgamecore/gcaction/gcdolobbyop.h"
#include "gcgamecore/gcaction/gcdolobbyscoreboardop.h"
#include "gcgamecore/gcaction/gcdolobbyuserop.h"
#include "gcgamecore/gcaction/gcdonetworkop.h"
#include "gcgamecore/gcaction/gcdoobjectload.h"
#include "gcgamecore/gcaction/gcdosavegameop.h"
#include "gcgamecore/gcaction/gcdostatstrackingop.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpression.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

// What GetParam, SetParam, GetActionList and SetActionList do with an index outside the range.
enum class tOtherIndex {
    // As the first enumerator this is zero, so a row that says nothing about other indexes has
    // this behaviour through the value initialization in tRow.
    NONE,   // null, and storing does nothing
    FIRST,  // storing addresses the first (GetParam still null for the params)
};

// One class under test with its type erased: the table can hold all classes in one vector because
// the functions take cBase and cast back inside. Members that a row leaves unset are null, zero or
// NONE, and for m_pCheckOld, m_sSlotText and m_pOwnGuids null is a meaningful answer that a caller
// has to test for before use.
struct tActionRow {
    const char* m_sName;
    // Kept as a function and not as its result, so building the table does not ask any class for
    // its type; the call happens when a row is used.
    cType* (*m_pType)();
    // Kept beside the type because alignof needs the static class, which is known in tRow and
    // nowhere after it.
    size_t m_nAlign;
    // The newest record version of the class. The lay function receives a version as an argument
    // and is written for the range from m_nOldest up to this number.
    uint32_t m_nVersion;
    uint32_t m_nOldest;
    // Sets every field away from its default: operands and slots present, lists of two actions.
    void (*m_pFill)(cBase& object);
    // DescribeLine of the filled object, and with every operand slot emptied.
    const char* m_sLine;
    // Emptied means the slots that GetParam reaches, not all operands. gcDoChangeState keeps
    // "nextTimer=2" here because its timer is no such slot, and a row without m_pParams, such as
    // gcDoSetStringValue, has the same text in both lines.
    const char* m_sEmptyLine;
    // The filled object's record in the version, laid by hand from its fields.
    void (*m_pLay)(cFile& file, const cBase& filled, uint32_t version);
    // Checks an object read from the hand-laid record of an older version; null when none is read.
    void (*m_pCheckOld)(const cBase& read, const cBase& filled, uint32_t version);
    // The nodes a visit of the filled object reaches after the object, in order.
    std::vector<const cBase*> (*m_pVisits)(const cBase& filled);
    // The operand slots in GetParam's order, the bound's assertion text and what another index does.
    std::vector<const gcExpression*> (*m_pParams)(const cBase& object);
    // The asserted condition as source text, so spaces and constant names have to match the class
    // to the letter. It stays empty in rows that expose no operand slots.
    const char* m_sBoundText;
    // Matters for storing: after the assertion, FIRST expects an index such as 1 on a class with
    // one slot to replace the operand in slot 0, while NONE expects no change.
    tOtherIndex m_eOtherParam;
    // The assertion text of SetParam(0) with a node of another class; null when any value goes.
    const char* m_sSlotText;
    // The child lists in GetActionList's order and what another index does.
    std::vector<const gcExpressionList*> (*m_pLists)(const cBase& object);
    // Independent of m_eOtherParam: gcDoSwitch uses FIRST for its operand and keeps NONE for its
    // two lists, while gcDoWhile uses FIRST for both.
    tOtherIndex m_eOtherList;
    // What the filled object's Execute answers outside any script.
    float m_fOutside;
    // The GUIDs a copy makes its own on purpose (its events'), each with the source's that it
    // stands for, once both have been written; null when a copy holds everything.
    std::vector<std::pair<cGUID, cGUID>> (*m_pOwnGuids)(const cBase& copy, const cBase& source);
};

// The row of class X with its numbers taken from the class.
template <class X>
tActionRow tRow(void (*fill)(cBase&), const char* line, const char* emptyLine,
                void (*lay)(cFile&, const cBase&, uint32_t)) {
    // The braces zero the whole row, which the optional members depend on: without them
    // m_pCheckOld and m_pOwnGuids would hold garbage instead of null, and m_fOutside would not be
    // the 0 that many rows expect.
    tActionRow row{};
    row.m_sName = X::TYPE_NAME;
    row.m_pType = &X::Type;
    row.m_nAlign = alignof(X);
    // Both version numbers come from the class, so raising VERSION there changes the row at once.
    // The lay function and m_pCheckOld then need a branch for the new version, since the previous
    // one has become an old one.
    row.m_nVersion = X::VERSION;
    row.m_nOldest = X::Record::OLDEST;
    row.m_pFill = fill;
    row.m_sLine = line;
    row.m_sEmptyLine = emptyLine;
    row.m_pLay = lay;
    // The next three defaults return empty vectors instead of being null, so a loop over the table
    // can call them for any row. An action without operands, lists or visited members, such as
    // gcDoBreak, needs nothing more.
    row.m_pVisits = [](const cBase&) { return std::vector<const cBase*>(); };
    row.m_pParams = [](const cBase&) { return std::vector<const gcExpression*>(); };
    row.m_pLists = [](const cBase&) { return std::vector<const gcExpressionList*>(); };
    row.m_sBoundText = "";
    return row;
}

// An unchecked cast: the object has to be an X. That holds as long as the functions of a row are
// called with objects made from the same row's type, so a lambda copied to another row needs its
// class name changed too.
template <class X>
X& tAs(cBase& object) {
    return static_cast<X&>(object);
}
// The overload for the functions that just inspect an object, that is the lay, visit, parameter,
// list and check functions; they cannot change the filled object by accident.
template <class X>
const X& tAs(const cBase& object) {
    return static_cast<const X&>(object);
}

// Filler nodes, made in the pool of their owner (the global pool for an owner outside the pools)
// with it as owner.
inline cMemPool* tPoolOf(const cBase& owner) {
    // The owner may be a member embedded in an action, such as the entry of gcDoSetEventEnumParam,
    // so the pool is searched by the address of the owner passed in and not by that of the action
    // around it.
    cMemPool* pool = cMemPool::GetPool(&owner);
    return pool ? pool : cMemPool::GetGlobal();
}
// Makes a constant operand with a value that can be recognized later: 2.0f shows up as "2" in a
// description line. The node is returned unattached, and the caller has to put it into a slot,
// array or list of the owner.
inline tValConst* tConst(cBase& owner, float value) {
    auto* node = static_cast<tValConst*>(cNewObject<tValConst>(tPoolOf(owner), &owner));
    node->m_fValue = value;
    return node;
}
// Makes an action for a child list. The tag tells one probe from another, so a list that comes
// back in the wrong order or in the wrong member can be noticed.
inline tDoProbe* tProbe(cBase& owner, char tag) {
    auto* node = static_cast<tDoProbe*>(cNewObject<tDoProbe>(tPoolOf(owner), &owner));
    node->m_nTag = tag;
    return node;
}
// Two probes tagged first and first + 1 into the list of owner.
inline void tTwoProbes(cBase& owner, gcExpressionList& list, char first) {
    // Append keeps the tags ascending: with first set to 'a' the list holds 'a' and then 'b'. The
    // laid list and the expected visits walk the list from its first node and so depend on this
    // order.
    list.Append(tProbe(owner, first));
    list.Append(tProbe(owner, static_cast<char>(first + 1)));
}

// Record laying: the gcAction part (block 3 holding the empty gcExpression block and the disabled
// byte), the gcValue part, an owned node (its type id and its own record, -1 for none) and a list
// block (version 1, the count, each node).
inline void tLayAction(cFile& file, bool disabled = false) {
    // Opens the action part as a block of its own inside the block that the caller already has
    // open; its version 3 is separate from the version of the class's record.
    cWriteBlock action(file, 3);
    // A temporary block that is opened and ended in one statement, which gives an empty nested
    // block. It has to stand before the disabled byte, because the base class's part comes first
    // in the record.
    cWriteBlock(file, 1).End();
    action.WriteBool(disabled);
    // Ended by hand before returning, so that the fields the caller writes next belong to the
    // class's block and not to this one.
    action.End();
}
// The counterpart of tLayAction for a class that is a value: the same nested empty block, but
// version 1 and no disabled byte. gcValCaseRange is the row here that needs it.
inline void tLayValue(cFile& file) {
    cWriteBlock value(file, 1);
    cWriteBlock(file, 1).End();
    value.End();
}
// Writes one operand slot. A null slot still takes up space, because fields are found by position:
// leaving it out would make the reader take the next field for the operand.
inline void tLayNode(cWriteBlock& block, const cBase* node) {
    if (!node) {
        block.WriteInt(-1);
        return;
    }
    // The type id goes first, since a reader has to know the class before it can read the node's
    // record. The record comes from the node's own Write, so just the layout of the class under
    // test is laid by hand.
    block.WriteInt(node->GetType()->GetTypeId());
    node->Write(block.GetFile());
}
// Takes the file and not the caller's block, because a list opens a nested block in it. Fields
// written to the outer block and lists written to the file land in the same stream in the order of
// the calls.
inline void tLayList(cFile& file, const gcExpressionList& list) {
    cWriteBlock block(file, 1);
    // The count is written ahead of the nodes and has to equal the number of nodes the loop below
    // reaches; two probes give 2 and then two nodes. An empty list is laid as a count of 0.
    block.WriteU32(static_cast<uint32_t>(list.GetCount()));
    for (const gcExpression* node = list.GetFirst(); node; node = node->GetNext()) tLayNode(block, node);
    block.End();
}
// The nodes of a list in order.
inline void tAddList(std::vector<const cBase*>& out, const gcExpressionList& list) {
    // Follows the sibling links and nothing else. A node that held visited children of its own
    // would need them added by the caller, right after the node.
    for (const gcExpression* node = list.GetFirst(); node; node = node->GetNext()) out.push_back(node);
}

// Branching, loops and jumps.
inline void tFlowRows(std::vector<tActionRow>& rows) {
    // The record of an action without fields: the outer block in the asked version with nothing
    // but the action part inside. The object is not looked at, so the lambda takes it unnamed.
    auto bare = [](cFile& file, const cBase&, uint32_t version) {
        cWriteBlock block(file, version);
        tLayAction(file);
        block.End();
    };
    // There is nothing to fill, so the filled and the emptied line are the same, and the defaults
    // of tRow stand for visits, slots and lists.
    rows.push_back(tRow<gcDoBreak>([](cBase&) {}, "break", "break", bare));

    // With the operand set the line is "return 2"; with the slot emptied the text keeps the blank
    // after the word, so the trailing space in "return " is part of the expectation.
    tActionRow row = tRow<gcDoReturn>([](cBase& o) { tAs<gcDoReturn>(o).m_pValue.Set(tConst(o, 2.0f)); },
                                      "return 2", "return ",
                                      [](cFile& file, const cBase& o, uint32_t version) {
                                          // The pattern of the lay functions: open a block with
                                          // the asked version, lay the base class's part, write
                                          // the class's own fields in record order, end the block.
                                          // Swapping two fields here would describe a different
                                          // file format.
                                          cWriteBlock block(file, version);
                                          tLayAction(file);
                                          tLayNode(block, tAs<gcDoReturn>(o).m_pValue.Get());
                                          block.End();
                                      });
    // The visited object itself is left out of the result. The pointer is read from the slot at
    // call time, so the function fits a copy or a reread object as well as the first one.
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoReturn>(o).m_pValue.Get()};
    };
    // Returns what the slots hold now, null included, so the result can be taken again after
    // SetParam and compared by position.
    row.m_pParams = [](const cBase& o) {
        return std::vector<const gcExpression*>{tAs<gcDoReturn>(o).m_pValue.Get()};
    };
    row.m_sBoundText = "nIndex == 0";
    // With a single operand the index is asserted, but storing through a wrong one still goes to
    // slot 0.
    row.m_eOtherParam = tOtherIndex::FIRST;
    rows.push_back(row);

    // Assigning a new tRow result replaces all members, including the FIRST and the functions set
    // for the previous class. Setting members before this assignment would lose them.
    row = tRow<gcDoSwitch>(
        [](cBase& o) {
            auto& x = tAs<gcDoSwitch>(o);
            x.m_pValue.Set(tConst(o, 3.0f));
            // The cases get the tags 'a' and 'b' and the default list 'c' and 'd'. Four different
            // tags make it visible when the two lists are exchanged while reading, copying or
            // visiting.
            tTwoProbes(o, x.m_cases, 'a');
            tTwoProbes(o, x.m_default, 'c');
        },
        "switch( 3 )", "switch( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSwitch>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The switched value comes first, then the cases, then the default list. The visit
            // below goes in the same order.
            tLayNode(block, x.m_pValue.Get());
            tLayList(file, x.m_cases);
            tLayList(file, x.m_default);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSwitch>(o);
        std::vector<const cBase*> out{x.m_pValue.Get()};
        tAddList(out, x.m_cases);
        tAddList(out, x.m_default);
        return out;
    };
    row.m_pParams = [](const cBase& o) {
        return std::vector<const gcExpression*>{tAs<gcDoSwitch>(o).m_pValue.Get()};
    };
    row.m_sBoundText = "nIndex == 0";
    row.m_eOtherParam = tOtherIndex::FIRST;
    // Returns the addresses of the member lists, so a caller can compare identity and not just
    // content. Index 0 is the cases and index 1 the default list; with the row's NONE, index 2 has
    // no list.
    row.m_pLists = [](const cBase& o) {
        const auto& x = tAs<gcDoSwitch>(o);
        return std::vector<const gcExpressionList*>{&x.m_cases, &x.m_default};
    };
    rows.push_back(row);

    row = tRow<gcDoSwitchCase>(
        [](cBase& o) {
            auto& x = tAs<gcDoSwitchCase>(o);
            tTwoProbes(o, x.m_actions, 'e');
            // The values 1, 2 and 3 are all different, so the line "case 1, 2, 3:" also fixes the
            // order of the three slots.
            x.m_pCondition0.Set(tConst(o, 1.0f));
            x.m_pCondition1.Set(tConst(o, 2.0f));
            x.m_pCondition2.Set(tConst(o, 3.0f));
        },
        "case 1, 2, 3:", "case :",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSwitchCase>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // In the record the action list stands before the three values, although a visit
            // reaches the values first. The two orders are separate expectations and must not be
            // made to agree.
            tLayList(file, x.m_actions);
            tLayNode(block, x.m_pCondition0.Get());
            tLayNode(block, x.m_pCondition1.Get());
            tLayNode(block, x.m_pCondition2.Get());
            block.End();
        });
    // The values first, then the list.
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSwitchCase>(o);
        std::vector<const cBase*> out{x.m_pCondition0.Get(), x.m_pCondition1.Get(), x.m_pCondition2.Get()};
        tAddList(out, x.m_actions);
        return out;
    };
    // Includes all three slots whether they are set or not, so the position in the vector stays
    // equal to GetParam's index.
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<gcDoSwitchCase>(o);
        return std::vector<const gcExpression*>{x.m_pCondition0.Get(), x.m_pCondition1.Get(),
                                                x.m_pCondition2.Get()};
    };
    // Three slots, and m_eOtherParam is left at NONE: an index of 3 or -1 is asserted and stores
    // nothing, unlike in the classes with a single operand.
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_CONDITIONS )";
    // There is one list, yet m_eOtherList stays NONE; a class with one list does not answer to
    // other indexes by rule, as gcDoWhile below does.
    row.m_pLists = [](const cBase& o) {
        return std::vector<const gcExpressionList*>{&tAs<gcDoSwitchCase>(o).m_actions};
    };
    rows.push_back(row);

    row = tRow<gcDoWhile>(
        [](cBase& o) {
            auto& x = tAs<gcDoWhile>(o);
            // The condition is a constant 1, which the line prints as "while( 1 )", and the
            // expected answer outside a script stays at the default 0.
            x.m_pCondition.Set(tConst(o, 1.0f));
            tTwoProbes(o, x.m_actions, 'g');
        },
        "while( 1 )", "while( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoWhile>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Condition before body, both in the record and in the visit, so a reader that
            // exchanged them would find a block where it expects a type id.
            tLayNode(block, x.m_pCondition.Get());
            tLayList(file, x.m_actions);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoWhile>(o);
        std::vector<const cBase*> out{x.m_pCondition.Get()};
        tAddList(out, x.m_actions);
        return out;
    };
    row.m_pParams = [](const cBase& o) {
        return std::vector<const gcExpression*>{tAs<gcDoWhile>(o).m_pCondition.Get()};
    };
    row.m_sBoundText = "nIndex == 0";
    row.m_eOtherParam = tOtherIndex::FIRST;
    row.m_pLists = [](const cBase& o) {
        return std::vector<const gcExpressionList*>{&tAs<gcDoWhile>(o).m_actions};
    };
    // Any list index addresses the body, the same leniency as for the operand index above.
    row.m_eOtherList = tOtherIndex::FIRST;
    rows.push_back(row);

    // The one row in this group whose class is a value and no action. Its record starts with the
    // gcValue part, so tLayValue takes the place of tLayAction.
    row = tRow<gcValCaseRange>(
        [](cBase& o) {
            auto& x = tAs<gcValCaseRange>(o);
            // Low is 5 and high is 7, giving "( 5 - 7 )"; different numbers show an exchange of
            // the two ends. With both slots emptied just the punctuation and blanks remain.
            x.m_pLow.Set(tConst(o, 5.0f));
            x.m_pHigh.Set(tConst(o, 7.0f));
        },
        "( 5 - 7 )", "(  - )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcValCaseRange>(o);
            cWriteBlock block(file, version);
            tLayValue(file);
            tLayNode(block, x.m_pLow.Get());
            tLayNode(block, x.m_pHigh.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcValCaseRange>(o);
        return std::vector<const cBase*>{x.m_pLow.Get(), x.m_pHigh.Get()};
    };
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<gcValCaseRange>(o);
        return std::vector<const gcExpression*>{x.m_pLow.Get(), x.m_pHigh.Get()};
    };
    // This class's assertion names MAX_CHILDREN where others name MAX_CONDITIONS or MAX_PARAMS;
    // the text has to follow the class and cannot be shared between the rows.
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_CHILDREN )";
    rows.push_back(row);
}

// Evaluation and assignment.
inline void tAssignRows(std::vector<tActionRow>& rows) {
    // The condition is 1, the if list holds the tags 'i' and 'j' and the else list 'k' and 'l', so
    // each of the five nodes can be told from the others.
    tActionRow row = tRow<gcDoEvaluation>(
        [](cBase& o) {
            auto& x = tAs<gcDoEvaluation>(o);
            x.m_pCondition.Set(tConst(o, 1.0f));
            tTwoProbes(o, x.m_ifActions, 'i');
            tTwoProbes(o, x.m_elseActions, 'k');
        },
        "if( 1 )", "if( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEvaluation>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The record holds the condition, the if list and the else list in this order; the
            // lists have the same layout, so an exchange would read without an error and be
            // noticed by the tags alone.
            tLayNode(block, x.m_pCondition.Get());
            tLayList(file, x.m_ifActions);
            tLayList(file, x.m_elseActions);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEvaluation>(o);
        std::vector<const cBase*> out{x.m_pCondition.Get()};
        tAddList(out, x.m_ifActions);
        tAddList(out, x.m_elseActions);
        return out;
    };
    row.m_pParams = [](const cBase& o) {
        return std::vector<const gcExpression*>{tAs<gcDoEvaluation>(o).m_pCondition.Get()};
    };
    row.m_sBoundText = "nIndex == 0";
    row.m_eOtherParam = tOtherIndex::FIRST;
    // Index 0 is the if list and index 1 the else list. Another index yields none, since
    // m_eOtherList is not set.
    row.m_pLists = [](const cBase& o) {
        const auto& x = tAs<gcDoEvaluation>(o);
        return std::vector<const gcExpressionList*>{&x.m_ifActions, &x.m_elseActions};
    };
    rows.push_back(row);

    row = tRow<gcDoSetValue>(
        [](cBase& o) {
            auto& x = tAs<gcDoSetValue>(o);
            x.m_nOp = gcDoSetValue::OP_MULTIPLY;
            // The left side has to be a gcLValue, because the class asserts that in SetParam(0); a
            // plain tConst would not do here. Its text is the "v" at the start of the expected
            // line.
            x.m_pLValue.Set(static_cast<tLValCounter*>(cNewObject<tLValCounter>(tPoolOf(o), &o)));
            x.m_pValue.Set(tConst(o, 4.0f));
        },
        "v ??? 4", " ??? ",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSetValue>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The operation is a plain integer ahead of the two operands, the left side before the
            // value.
            block.WriteInt(x.m_nOp);
            tLayNode(block, x.m_pLValue.Get());
            tLayNode(block, x.m_pValue.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSetValue>(o);
        return std::vector<const cBase*>{x.m_pLValue.Get(), x.m_pValue.Get()};
    };
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<gcDoSetValue>(o);
        return std::vector<const gcExpression*>{x.m_pLValue.Get(), x.m_pValue.Get()};
    };
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < 2 )";
    // The text lets null through, so emptying the slot raises nothing, while a node that is no
    // gcLValue does. It belongs to slot 0; slot 1 takes the constant 4.
    row.m_sSlotText = "( pChild == NULL ) || pChild->IsA( gcLValue::Type( ) )";
    row.m_fOutside = 4.0f;  // needs no frame
    rows.push_back(row);

    // Both operands are string nodes with different texts, "dst" and "src", so the line shows
    // which one is assigned to which.
    row = tRow<gcDoSetStringValue>(
        [](cBase& o) {
            auto& x = tAs<gcDoSetStringValue>(o);
            auto* dest = static_cast<tStringLVal*>(cNewObject<tStringLVal>(tPoolOf(o), &o));
            dest->m_text = u"dst";
            x.m_pDest.Set(dest);
            auto* source = static_cast<tStringConst*>(cNewObject<tStringConst>(tPoolOf(o), &o));
            source->m_text = u"src";
            x.m_pSource.Set(source);
        },
        "dst = src", "dst = src",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSetStringValue>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Destination first, then source, as in the line and in the visit.
            tLayNode(block, x.m_pDest.Get());
            tLayNode(block, x.m_pSource.Get());
            block.End();
        });
    // Both nodes are visited, yet the row sets no m_pParams: visiting and addressing by GetParam
    // are separate. That is why the emptied line still reads "dst = src".
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSetStringValue>(o);
        return std::vector<const cBase*>{x.m_pDest.Get(), x.m_pSource.Get()};
    };
    row.m_fOutside = 1.0f;  // needs no frame
    rows.push_back(row);
}

// The call actions' shared parts: parameters 1 to 4 and an override setting Param2 to 9.
template <class X>
void tFillCall(cBase& o) {
    // Works for any class that has MAX_PARAMS, m_params and m_pEventParams. Slot i gets the value
    // i + 1, so the four parameters print as "1, 2, 3, 4" and a shifted slot shows.
    auto& x = tAs<X>(o);
    for (int i = 0; i < X::MAX_PARAMS; ++i) x.m_params.SetAt(i, tConst(o, static_cast<float>(i + 1)));
    auto* override = static_cast<gcDesiredEventParams*>(cNewObject<gcDesiredEventParams>(tPoolOf(o), &o));
    // The constant belongs to the override node, not to the action, hence the owner *override.
    // Index 1 counts from zero and is the one printed as "Param2=9".
    override->m_apParams[1].Set(tConst(*override, 9.0f));
    x.m_pEventParams.Set(override);
}
// The counted array of four slots, then the override's node.
template <class X>
void tLayCallTail(cWriteBlock& block, const X& x) {
    // The size is written although the filler sets a fixed number of slots, because the record
    // holds a counted array: 4 and then four nodes, where an empty slot would be a -1.
    block.WriteU32(static_cast<uint32_t>(x.m_params.GetSize()));
    for (int i = 0; i < x.m_params.GetSize(); ++i) tLayNode(block, x.m_params[i]);
    // Lays the override as one owned node; its record, with the constant 9 inside, comes from the
    // node's own Write.
    tLayNode(block, x.m_pEventParams.Get());
}
template <class X>
void tCallRow(tActionRow& row) {
    // Sets the slots and the bound text and nothing else. The visits stay with each row, because
    // some classes visit members of their own before the shared ones. It has to be called after
    // the row is assigned from tRow, which would overwrite it.
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<X>(o);
        std::vector<const gcExpression*> out;
        // Null slots are kept in the vector, so entry i remains parameter i after some have been
        // emptied.
        for (int i = 0; i < x.m_params.GetSize(); ++i) out.push_back(x.m_params[i]);
        return out;
    };
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )";
}
template <class X>
void tAddCallVisits(std::vector<const cBase*>& out, const X& x) {
    // Requires the filled object: the parameters come first, then the override, then the one
    // constant inside it. If tFillCall sets more slots of the override, they have to be added here
    // in the order in which the override visits them.
    for (int i = 0; i < x.m_params.GetSize(); ++i) out.push_back(x.m_params[i]);
    out.push_back(x.m_pEventParams.Get());
    out.push_back(x.m_pEventParams.Get()->m_apParams[1].Get());
}

// Function calls and state-machine actions, their references empty.
inline void tCallRows(std::vector<tActionRow>& rows) {
    tActionRow row =
        tRow<gcDoFunction>(&tFillCall<gcDoFunction>, "?\?\?( Param2=9, 1, 2, 3, 4 )", "?\?\?( Param2=9 )",
                           [](cFile& file, const cBase& o, uint32_t version) {
                               const auto& x = tAs<gcDoFunction>(o);
                               cWriteBlock block(file, version);
                               tLayAction(file);
                               block.WriteU32(0xFFFFFFFFu);  // the null handle
                               // The tail shared by the call actions follows the function's
                               // reference directly, so this record differs from that of
                               // gcDoStateFunction just in what the reference takes up.
                               tLayCallTail(block, x);
                               block.End();
                           });
    tCallRow<gcDoFunction>(row);
    row.m_pVisits = [](const cBase& o) {
        std::vector<const cBase*> out;
        tAddCallVisits(out, tAs<gcDoFunction>(o));
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoStateFunction>(&tFillCall<gcDoStateFunction>, "<none>( Param2=9, 1, 2, 3, 4 )",
                                  "<none>( Param2=9 )", [](cFile& file, const cBase& o, uint32_t version) {
                                      const auto& x = tAs<gcDoStateFunction>(o);
                                      cWriteBlock block(file, version);
                                      tLayAction(file);
                                      block.WriteU32(0xFFFFFFFFu);  // no machine
                                      block.WriteU32(0);            // no item
                                      tLayCallTail(block, x);
                                      block.End();
                                  });
    tCallRow<gcDoStateFunction>(row);
    row.m_pVisits = [](const cBase& o) {
        std::vector<const cBase*> out;
        tAddCallVisits(out, tAs<gcDoStateFunction>(o));
        return out;
    };
    rows.push_back(row);

    // This class has no reference at all: its record goes straight from the action part to the
    // call tail, and its name in the line is fixed text.
    row = tRow<gcDoStateParentHandler>(&tFillCall<gcDoStateParentHandler>,
                                       "ParentHandler( Param2=9, 1, 2, 3, 4 )", "ParentHandler( Param2=9 )",
                                       [](cFile& file, const cBase& o, uint32_t version) {
                                           cWriteBlock block(file, version);
                                           tLayAction(file);
                                           tLayCallTail(block, tAs<gcDoStateParentHandler>(o));
                                           block.End();
                                       });
    tCallRow<gcDoStateParentHandler>(row);
    row.m_pVisits = [](const cBase& o) {
        std::vector<const cBase*> out;
        tAddCallVisits(out, tAs<gcDoStateParentHandler>(o));
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoChangeState>(
        [](cBase& o) {
            // The shared parts are filled first and the class's own fields after them; the calls
            // touch different members, so one filler can reuse the other.
            tFillCall<gcDoChangeState>(o);
            auto& x = tAs<gcDoChangeState>(o);
            // The timer is an operand of its own outside m_params. It is therefore visited before
            // the call's nodes but stays set when the parameter slots are emptied.
            x.m_pNextTimer.Set(tConst(o, 2.0f));
            x.m_bForce = true;
        },
        "ForceChangeState( <none>, nextTimer=2, Param2=9, 1, 2, 3, 4 )",
        "ForceChangeState( <none>, nextTimer=2, Param2=9 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoChangeState>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The null machine and item 0, the same pair that gcDoStateFunction lays. The timer
            // follows the reference and stands before the call tail.
            block.WriteU32(0xFFFFFFFFu);
            block.WriteU32(0);
            tLayNode(block, x.m_pNextTimer.Get());
            tLayCallTail(block, x);
            // The force flag ends the record, after the variable-length tail, so it is read
            // rightly just when the count and each node before it have been read rightly. In the
            // line it turns the name into "ForceChangeState".
            block.WriteBool(x.m_bForce);
            block.End();
        });
    tCallRow<gcDoChangeState>(row);
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoChangeState>(o);
        std::vector<const cBase*> out{x.m_pNextTimer.Get()};
        tAddCallVisits(out, x);
        return out;
    };
    rows.push_back(row);
}

// A reference to participant 3, a kind of the selector that no default holds.
inline gcDesiredEntity* tEntityRef(cBase& owner, int8_t kind = gcDesiredEntityHelper::KIND_PARTICIPANT3) {
    // The kind is the one thing that varies. Rows that need two references pass another kind for
    // the second, so that exchanged references can be noticed.
    auto* reference = static_cast<gcDesiredEntity*>(cNewObject<gcDesiredEntity>(tPoolOf(owner), &owner));
    reference->m_Helper.m_nKind = kind;
    return reference;
}

// Event-parameter actions.
inline void tEventParamRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoSetEventEnumParam>(
        [](cBase& o) {
            auto& x = tAs<gcDoSetEventEnumParam>(o);
            x.m_entry.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            // The constant's owner is the embedded entry, since it is the entry's slot that holds
            // it. The 2 is the "+ 2" at the end of the line.
            x.m_entry.m_pOffset.Set(tConst(x.m_entry, 2.0f));
            x.m_nIndex = 1;
        },
        "?\?\? = ?\?\? + 2", "?\?\? = ?\?\? + 2",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSetEventEnumParam>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The entry lays its own record into the file while the action's block is still open,
            // so it ends up nested between the action part and the index.
            x.m_entry.Write(file);
            if (version >= 2) block.WriteInt(x.m_nIndex);
            block.End();
        });
    // Version 1 has no index: the entry goes to the first value.
    row.m_pCheckOld = [](const cBase& read, const cBase& filled, uint32_t) {
        const auto& x = tAs<gcDoSetEventEnumParam>(read);
        const auto& f = tAs<gcDoSetEventEnumParam>(filled);
        // The filled object has index 1, so finding 0 proves that the value was not taken from
        // somewhere else when the record ended early.
        EXPECT_EQ(x.m_nIndex, 0);
        EXPECT_EQ(x.m_entry.m_Selection.m_nKind, f.m_entry.m_Selection.m_nKind);
        // An ASSERT and not an EXPECT: the next line reads through the slot, and a failed ASSERT
        // leaves the function before that.
        ASSERT_NE(x.m_entry.m_pOffset.Get(), nullptr);
        EXPECT_EQ(x.m_entry.m_pOffset.GetFloat(), 2.0f);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSetEventEnumParam>(o);
        // The entry is a member and no allocated node, yet a visit reports it like one; its
        // address is listed, followed by the offset that it owns.
        return std::vector<const cBase*>{&x.m_entry, x.m_entry.m_pOffset.Get()};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoSetEventObject>(
        [](cBase& o) {
            auto& x = tAs<gcDoSetEventObject>(o);
            x.m_nIndex = 3;
            // Slot 3 and a reference to participant 3; the record holds the index as an integer
            // and the reference as an owned node behind it.
            x.m_pObject.Set(tEntityRef(o));
        },
        "?\?\? = Entity( <Participant3> )", "?\?\? = Entity( <Participant3> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSetEventObject>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nIndex);
            tLayNode(block, x.m_pObject.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        // The slot is typed more generally, so the cast relies on tFillCall's counterpart here,
        // the filler above, having stored a gcDesiredEntity. It is needed to reach m_Relation,
        // which a visit reports right after the reference that embeds it.
        const gcDesiredEntity* reference =
            static_cast<const gcDesiredEntity*>(tAs<gcDoSetEventObject>(o).m_pObject.Get());
        return std::vector<const cBase*>{reference, &reference->m_Relation};
    };
    rows.push_back(row);

    row = tRow<gcDoSetEventObjectArray>(
        [](cBase& o) {
            auto& x = tAs<gcDoSetEventObjectArray>(o);
            x.m_nIndex = 2;
            // Two references with different kinds, so the order in the array counts. The constant
            // 1 below them is the selecting index printed as "ObjectArray[1]".
            x.m_objects.Add(tEntityRef(o));
            x.m_objects.Add(tEntityRef(o, gcDesiredEntityHelper::KIND_TEMPOBJECT2));
            x.m_pIndex.Set(tConst(o, 1.0f));
        },
        "?\?\? = ObjectArray[1]", "?\?\? = ObjectArray[1]",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSetEventObjectArray>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nIndex);
            // A count and then that many nodes, directly in the action's block; unlike a child
            // list this array has no block and no version of its own.
            block.WriteU32(static_cast<uint32_t>(x.m_objects.GetSize()));
            for (int i = 0; i < x.m_objects.GetSize(); ++i) tLayNode(block, x.m_objects[i]);
            tLayNode(block, x.m_pIndex.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSetEventObjectArray>(o);
        std::vector<const cBase*> out;
        // Each element adds two entries, the reference and its embedded relation, so two elements
        // give four nodes before the selecting index.
        for (int i = 0; i < x.m_objects.GetSize(); ++i) {
            out.push_back(x.m_objects[i]);
            out.push_back(&static_cast<const gcDesiredEntity*>(x.m_objects[i])->m_Relation);
        }
        out.push_back(x.m_pIndex.Get());
        return out;
    };
    rows.push_back(row);
}

// Game data and the log.
inline void tGameDataRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoLog>(
        [](cBase& o) {
            auto& x = tAs<gcDoLog>(o);
            x.m_text.Add('x');
            // The terminating zero is an element of the array and not implied by it: the text "x"
            // has size 2. Without it the array would hold no complete C string.
            x.m_text.Add('\0');
            x.m_nLevel = gcDoLog::LEVEL_INFO;
            x.m_pParam0.Set(tConst(o, 1.0f));
            x.m_pParam1.Set(tConst(o, 2.0f));
            x.m_pParam2.Set(tConst(o, 3.0f));
        },
        "?\?\?( \"x\", 1, 2, 3 )", "?\?\?( \"x\" )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLog>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Writes the size with the terminator counted, so "x" is laid as 2 and then the bytes
            // 'x' and 0.
            block.WriteU32(static_cast<uint32_t>(x.m_text.GetSize()));
            for (int i = 0; i < x.m_text.GetSize(); ++i) block.WriteU8(static_cast<uint8_t>(x.m_text[i]));
            block.WriteInt(x.m_nLevel);
            tLayNode(block, x.m_pParam0.Get());
            tLayNode(block, x.m_pParam1.Get());
            tLayNode(block, x.m_pParam2.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoLog>(o);
        return std::vector<const cBase*>{x.m_pParam0.Get(), x.m_pParam1.Get(), x.m_pParam2.Get()};
    };
    // The three parameters are separate members here and no array, but they are addressed by index
    // like one. Emptying them shortens the line to the quoted text alone.
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<gcDoLog>(o);
        return std::vector<const gcExpression*>{x.m_pParam0.Get(), x.m_pParam1.Get(), x.m_pParam2.Get()};
    };
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )";
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoTableQuery>(
        [](cBase& o) {
            auto& x = tAs<gcDoTableQuery>(o);
            x.m_table.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_sortColumns.Add(tConst(o, 1.0f));
            x.m_sortColumns.Add(tConst(o, 2.0f));
            x.m_sortDirections.Add(tConst(o, -1.0f));
            x.m_sortDirections.Add(nullptr);
            // The probes are owned by the event they go into, not by the action. The filter event
            // gets 'f' and 'g', the compare event 'c' and 'd', and the event between them stays
            // empty.
            tTwoProbes(x.m_filterEvent, x.m_filterEvent.GetList(), 'f');
            tTwoProbes(x.m_compareEvent, x.m_compareEvent.GetList(), 'c');
        },
        "TableQuery( ?\?\?, Sort=1(-1), 2(<none>) )", "TableQuery( ?\?\?, Sort=1(-1), 2(<none>) )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoTableQuery>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // From version 3 the table is a whole selector with a record of its own; before that
            // just its handle was stored, so the kind chosen by the filler is lost in the older
            // records.
            if (version >= 3)
                x.m_table.Write(file);
            else
                block << x.m_table.m_Helper.m_hObject;
            // Both arrays have the same layout, a count and then the nodes. The null direction is
            // laid as -1, so both counts stay 2.
            for (const cBaseArray<gcValue>* keys : {&x.m_sortColumns, &x.m_sortDirections}) {
                block.WriteU32(static_cast<uint32_t>(keys->GetSize()));
                for (int i = 0; i < keys->GetSize(); ++i) tLayNode(block, keys->GetAt(i));
            }
            x.m_filterEvent.Write(file);
            x.m_postFilterEvent.Write(file);
            if (version >= 2) x.m_compareEvent.Write(file);
            block.End();
        });
    // Each event of a copy is an event of its own, with its own GUID.
    row.m_pOwnGuids = [](const cBase& copy, const cBase& source) {
        // Each pair joins the same event of copy and source. A pair with mixed events would let a
        // comparison put the wrong identity in place of another.
        const auto& x = tAs<gcDoTableQuery>(copy);
        const auto& f = tAs<gcDoTableQuery>(source);
        return std::vector<std::pair<cGUID, cGUID>>{
            {x.m_filterEvent.GetGUID(), f.m_filterEvent.GetGUID()},
            {x.m_postFilterEvent.GetGUID(), f.m_postFilterEvent.GetGUID()},
            {x.m_compareEvent.GetGUID(), f.m_compareEvent.GetGUID()}};
    };
    row.m_fOutside = 1.0f;
    // Versions 1 and 2 hold the table as a fixed handle; version 1 has no compare event.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoTableQuery>(read);
        // The filler chose a participant, but a record that holds a bare handle can mean nothing
        // but a fixed object, so that is the kind expected after reading.
        EXPECT_EQ(x.m_table.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
        EXPECT_EQ(x.m_sortColumns.GetSize(), 2);
        EXPECT_EQ(x.m_sortDirections.GetSize(), 2);
        EXPECT_EQ(x.m_filterEvent.GetList().GetCount(), 2);
        // Version 2 has the compare event with its two probes, version 1 ends before it and leaves
        // the list empty: 2 and 0.
        EXPECT_EQ(x.m_compareEvent.GetList().GetCount(), version >= 2 ? 2 : 0);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoTableQuery>(o);
        // The second direction is null and therefore not listed, although its array has two
        // elements. The columns come before the directions, as in the record.
        std::vector<const cBase*> out{&x.m_table, x.m_sortColumns.GetAt(0), x.m_sortColumns.GetAt(1),
                                      x.m_sortDirections.GetAt(0), &x.m_filterEvent};
        tAddList(out, x.m_filterEvent.GetList());
        // An event with an empty list is still visited itself; there is just nothing to add behind
        // it.
        out.push_back(&x.m_postFilterEvent);
        out.push_back(&x.m_compareEvent);
        tAddList(out, x.m_compareEvent.GetList());
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoTimerActivate>(
        [](cBase& o) {
            auto& x = tAs<gcDoTimerActivate>(o);
            x.m_timer.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            // Turning the flag off is what makes the line say "Deactivate"; the reset flag leaves
            // no trace in the line and is covered by the record alone.
            x.m_bActivate = false;
            x.m_bReset = true;
        },
        "?\?\?.Deactivate( )", "?\?\?.Deactivate( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoTimerActivate>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_timer.Write(file);
            // The two flags are neighbouring bytes with opposite values, so a reader that takes
            // them in the wrong order produces a different object.
            block.WriteBool(x.m_bActivate);
            block.WriteBool(x.m_bReset);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{&tAs<gcDoTimerActivate>(o).m_timer};
    };
    rows.push_back(row);

    row = tRow<gcDoTriggerActivate>(
        [](cBase& o) {
            auto& x = tAs<gcDoTriggerActivate>(o);
            // The same shape as the timer's row without a reset flag. The two classes print the
            // same line here, so the text alone does not tell them apart.
            x.m_trigger.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_bActivate = false;
        },
        "?\?\?.Deactivate( )", "?\?\?.Deactivate( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoTriggerActivate>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_trigger.Write(file);
            block.WriteBool(x.m_bActivate);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{&tAs<gcDoTriggerActivate>(o).m_trigger};
    };
    rows.push_back(row);
}

// Map and region-set loading.
inline void tMapRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoLoadMap>(
        [](cBase& o) {
            auto& x = tAs<gcDoLoadMap>(o);
            x.m_nOperation = gcDoLoadMap::OP_SET_NEXT_MAP;
            // The map is chosen by index and the loading screen by GUID, so both ways of choosing
            // show in one line: the map prints as 1 and the screen as 0000000300000004, the GUID
            // (3, 4) in two groups of eight hexadecimal digits.
            x.m_bMapByIndex = true;
            x.m_mapIndex.Set(tConst(o, 1.0f));
            // The choice by index makes this GUID unused in the line, but the record holds both
            // the index and the GUID, so both are filled.
            x.m_map = cTypedGUID<gcMap>(cGUID(1, 2));
            x.m_bLoadingScreenByIndex = false;
            x.m_loadingScreenIndex.Set(tConst(o, 2.0f));
            x.m_loadingScreen = cTypedGUID<gcLoadingScreen>(cGUID(3, 4));
            x.m_regionSetGroup.Set(tConst(o, 5.0f));
            x.m_regionSet.Set(tConst(o, 6.0f));
        },
        "?\?\?( 1, 0000000300000004, 5, 6 )", "?\?\?( 1, 0000000300000004, 5, 6 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLoadMap>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Each target is laid as its flag, its index operand and its GUID in two words; the
            // operation follows after both targets.
            block.WriteBool(x.m_bMapByIndex);
            tLayNode(block, x.m_mapIndex.Get());
            block.WriteU32(x.m_map.GetFirst());
            block.WriteU32(x.m_map.GetSecond());
            block.WriteBool(x.m_bLoadingScreenByIndex);
            tLayNode(block, x.m_loadingScreenIndex.Get());
            block.WriteU32(x.m_loadingScreen.GetFirst());
            block.WriteU32(x.m_loadingScreen.GetSecond());
            block.WriteInt(x.m_nOperation);
            // The group came a version later than the set but stands before it. Version 7 thus has
            // the set directly after the operation, and version 6 has neither.
            if (version >= 8) tLayNode(block, x.m_regionSetGroup.Get());
            if (version >= 7) tLayNode(block, x.m_regionSet.Get());
            block.End();
        });
    // Versions 6 and 7 get a constant group 0 of their own; version 6 has no set.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoLoadMap>(read);
        EXPECT_EQ(x.m_nOperation, gcDoLoadMap::OP_SET_NEXT_MAP);
        EXPECT_EQ(x.m_loadingScreen, cGUID(3, 4));
        const auto* group = DynamicCast<gcValNumber>(x.m_regionSetGroup.Get());
        // The group in an old record is made by the reader, so its class is checked as well; the
        // ASSERT guards the two lines that look into it.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->m_fValue, 0.0f);
        // The node that the reader adds has to belong to the object that was read, just like a
        // node from the record.
        EXPECT_EQ(group->GetOwner(), &x);
        // True for version 7, whose record has the set, and false for version 6.
        EXPECT_EQ(x.m_regionSet.Get() != nullptr, version >= 7);
    };
    // Just the operands are nodes; the GUIDs are plain data and do not appear in a visit.
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoLoadMap>(o);
        return std::vector<const cBase*>{x.m_mapIndex.Get(), x.m_loadingScreenIndex.Get(),
                                         x.m_regionSetGroup.Get(), x.m_regionSet.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLoadRegionSet>(
        [](cBase& o) {
            auto& x = tAs<gcDoLoadRegionSet>(o);
            x.m_nRegionSetId = 7;
            x.m_group.Set(tConst(o, 1.0f));
            x.m_set.Set(tConst(o, 2.0f));
            // The event before loading gets 'p' and 'q', the one after loading 'r' and 's', so
            // exchanged events can be told apart by their tags.
            tTwoProbes(x.m_preLoad, x.m_preLoad.GetList(), 'p');
            tTwoProbes(x.m_postLoad, x.m_postLoad.GetList(), 'r');
            x.m_bForeground = true;
            x.m_bByIndex = true;
        },
        "LoadRegionSet( [?\?\?] ) // no loaded map", "LoadRegionSet( [?\?\?] ) // no loaded map",
        [](cFile& file, const cBase& o, uint32_t version) {
            // Versions differ in two places: the two operands enter after the id with version 4,
            // and the by-index byte closes the record from version 5. Everything between them is
            // the same in all versions handled here.
            const auto& x = tAs<gcDoLoadRegionSet>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nRegionSetId);
            if (version >= 4) {
                tLayNode(block, x.m_group.Get());
                tLayNode(block, x.m_set.Get());
            }
            x.m_preLoad.Write(file);
            x.m_postLoad.Write(file);
            block.WriteBool(x.m_bForeground);
            if (version >= 5) block.WriteBool(x.m_bByIndex);
            block.End();
        });
    // A copy makes both events its own, so their two GUIDs have to be mapped back to the source's
    // before the written records can be compared.
    row.m_pOwnGuids = [](const cBase& copy, const cBase& source) {
        const auto& x = tAs<gcDoLoadRegionSet>(copy);
        const auto& f = tAs<gcDoLoadRegionSet>(source);
        return std::vector<std::pair<cGUID, cGUID>>{{x.m_preLoad.GetGUID(), f.m_preLoad.GetGUID()},
                                                    {x.m_postLoad.GetGUID(), f.m_postLoad.GetGUID()}};
    };
    // Version 3 has no values, versions 3 and 4 no by-index byte.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoLoadRegionSet>(read);
        EXPECT_EQ(x.m_nRegionSetId, 7);
        // Version 3 leaves both operands null and version 4 fills them, while the by-index flag is
        // false in either case, though the filled object has it set.
        EXPECT_EQ(x.m_group.Get() != nullptr, version >= 4);
        EXPECT_EQ(x.m_set.Get() != nullptr, version >= 4);
        EXPECT_EQ(x.m_preLoad.GetList().GetCount(), 2);
        EXPECT_EQ(x.m_postLoad.GetList().GetCount(), 2);
        EXPECT_TRUE(x.m_bForeground);
        EXPECT_FALSE(x.m_bByIndex);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoLoadRegionSet>(o);
        // An event is listed first and its actions after it, so the seven fixed and listed nodes
        // follow the order group, set, event, two probes and so on.
        std::vector<const cBase*> out{x.m_group.Get(), x.m_set.Get(), &x.m_preLoad};
        tAddList(out, x.m_preLoad.GetList());
        out.push_back(&x.m_postLoad);
        tAddList(out, x.m_postLoad.GetList());
        return out;
    };
    rows.push_back(row);
}

// Presentation media.
inline void tMediaRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoPlay2dSound>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlay2dSound>(o);
            x.m_nOperation = gcDoPlay2dSound::OP_STOP_SOUND;
            x.m_nGroup = 3;
            x.m_sound.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            // The fade time of 2 is the "over 2 seconds" of the line. The pitch does not appear
            // there, so it is the record and the visit that cover it.
            x.m_fadeTime.Set(tConst(o, 2.0f));
            x.m_pitch.Set(tConst(o, 12.0f));
        },
        "StopSound( ?\?\?, over 2 seconds )", "StopSound( ?\?\?, over 2 seconds )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlay2dSound>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            // The sound selector is embedded and writes its own record; the operation goes before
            // it and the group after the fade time.
            x.m_sound.Write(file);
            tLayNode(block, x.m_fadeTime.Get());
            block.WriteInt(x.m_nGroup);
            if (version >= 9) tLayNode(block, x.m_pitch.Get());
            block.End();
        });
    // Version 8 has no pitch.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoPlay2dSound>(read);
        EXPECT_EQ(x.m_nOperation, gcDoPlay2dSound::OP_STOP_SOUND);
        EXPECT_EQ(x.m_nGroup, 3);
        EXPECT_EQ(x.m_sound.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_PARTICIPANT1);
        EXPECT_NE(x.m_fadeTime.Get(), nullptr);
        // The filled object has a pitch, so a null here shows that the reader stopped at the end
        // of the shorter record.
        EXPECT_EQ(x.m_pitch.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlay2dSound>(o);
        return std::vector<const cBase*>{&x.m_sound, x.m_fadeTime.Get(), x.m_pitch.Get()};
    };
    rows.push_back(row);
}

// Decals and portals.
inline void tWorldRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoDecalSpawn>(
        [](cBase& o) {
            auto& x = tAs<gcDoDecalSpawn>(o);
            x.m_fSize = 0.25f;
            // With random rotation off, the fixed angle of 30 stands in its own operand; neither
            // the size nor the angle shows in the line, which names the empty decal reference.
            x.m_bRandomRotation = false;
            x.m_pRotation.Set(tConst(o, 30.0f));
        },
        "DecalSpawn( <none> )", "DecalSpawn( <none> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoDecalSpawn>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The flag comes before the size, which is the other way round from the order in which
            // the filler sets them.
            block.WriteBool(x.m_bRandomRotation);
            block.WriteFloat(x.m_fSize);
            block.WriteU32(0xFFFFFFFFu);  // the null handle
            tLayNode(block, x.m_pRotation.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoDecalSpawn>(o).m_pRotation.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoPortalActivate>(
        [](cBase& o) {
            auto& x = tAs<gcDoPortalActivate>(o);
            x.m_portal.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_bActivate = false;
        },
        "DeactivatePortal( ?\?\? )", "DeactivatePortal( ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPortalActivate>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Here the flag stands before the selector, while the timer and trigger actions lay
            // the selector first. The rows look alike, so the order is easily copied wrongly.
            block.WriteBool(x.m_bActivate);
            x.m_portal.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{&tAs<gcDoPortalActivate>(o).m_portal};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);
}

// Player actions. The fillers name players and slots outside the table, so that a run outside a
// script changes none of the game's players.
inline void tPlayerRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoPlayerAssignController>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayerAssignController>(o);
            x.m_nOperation = gcDoPlayerAssignController::OP_SET_JOIN_DATA;
            // Player 9 is outside the player table, so running the operation changes nobody's
            // controller; the second value, 2, is the other argument in the line.
            x.m_valueA.Set(tConst(o, 9.0f));
            x.m_valueB.Set(tConst(o, 2.0f));
        },
        "?\?\?( 9, 2 )", "?\?\?( 9, 2 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayerAssignController>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_valueA.Get());
            tLayNode(block, x.m_valueB.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayerAssignController>(o);
        return std::vector<const cBase*>{x.m_valueA.Get(), x.m_valueB.Get()};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoPlayerSetAvatarOffset>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayerSetAvatarOffset>(o);
            // Again a player outside the table. The three offsets are 1, 2 and 3, so an exchanged
            // axis shows in the line.
            x.m_player.Set(tConst(o, 9.0f));
            x.m_offsetX.Set(tConst(o, 1.0f));
            x.m_offsetY.Set(tConst(o, 2.0f));
            x.m_offsetZ.Set(tConst(o, 3.0f));
        },
        "Player[9].SetAvatarOffset( 1, 2, 3 )", "Player[9].SetAvatarOffset( 1, 2, 3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayerSetAvatarOffset>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The player leads the record, whereas a visit reaches it last, after the three
            // offsets.
            tLayNode(block, x.m_player.Get());
            tLayNode(block, x.m_offsetX.Get());
            tLayNode(block, x.m_offsetY.Get());
            tLayNode(block, x.m_offsetZ.Get());
            block.End();
        });
    // Visited in declaration order, the player last.
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayerSetAvatarOffset>(o);
        return std::vector<const cBase*>{x.m_offsetX.Get(), x.m_offsetY.Get(), x.m_offsetZ.Get(),
                                         x.m_player.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoPlayerSetEntity>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayerSetEntity>(o);
            x.m_player.Set(tConst(o, 9.0f));
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
        },
        "Player[9].SetEntity( <Participant3> )", "Player[9].SetEntity( <Participant3> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayerSetEntity>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            tLayNode(block, x.m_player.Get());
            // The entity is embedded, so it is laid by its own Write and needs neither type id nor
            // -1, unlike the player operand before it.
            x.m_entity.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayerSetEntity>(o);
        // The player's node, then the embedded entity and the relation inside it.
        return std::vector<const cBase*>{x.m_player.Get(), &x.m_entity, &x.m_entity.m_Relation};
    };
    rows.push_back(row);

    row = tRow<gcDoPlayerSetViewport>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayerSetViewport>(o);
            // The player, 8, and the viewport, 3, differ, so the line and the record tell them
            // apart.
            x.m_player.Set(tConst(o, 8.0f));
            x.m_viewport.Set(tConst(o, 3.0f));
        },
        "Player[8].SetViewport( 3 )", "Player[8].SetViewport( 3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayerSetViewport>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            tLayNode(block, x.m_player.Get());
            tLayNode(block, x.m_viewport.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayerSetViewport>(o);
        return std::vector<const cBase*>{x.m_player.Get(), x.m_viewport.Get()};
    };
    rows.push_back(row);

    // An action without fields whose filler has nothing to do. Its record has the same shape as
    // that of gcDoBreak, but it answers 1 outside a script where gcDoBreak answers 0.
    row = tRow<gcDoPlayerWarp>([](cBase&) {}, "PlayerWarp( )", "PlayerWarp( )",
                               [](cFile& file, const cBase&, uint32_t version) {
                                   cWriteBlock block(file, version);
                                   tLayAction(file);
                                   block.End();
                               });
    row.m_fOutside = 1.0f;
    rows.push_back(row);
}

// Entity messages: the call actions' parameters and override, a message of the frame's second
// entry, to the high level by a net post.
inline void tMessageRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoEntitySendMessage>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntitySendMessage>(o);
            // Fills the parameters and the override as for the other call actions. The fields
            // after it choose the wording: a post, to the high level, over the net, gives
            // "PostHighLevelNetMessage".
            tFillCall<gcDoEntitySendMessage>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_message.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            x.m_nLevel = gcDoEntitySendMessage::LEVEL_HIGH;
            x.m_nDelivery = gcDoEntitySendMessage::DELIVERY_POST_NET;
        },
        "<Participant3>.PostHighLevelNetMessage( ?\?\?, Param2=9, 1, 2, 3, 4 )",
        "<Participant3>.PostHighLevelNetMessage( ?\?\?, Param2=9 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntitySendMessage>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Entity and message are embedded records and stand before the call tail; level and
            // delivery come after it.
            x.m_entity.Write(file);
            x.m_message.Write(file);
            tLayCallTail(block, x);
            block.WriteInt(x.m_nLevel);
            // Version 7 replaced the flag by an integer. For version 6 the filled net post becomes
            // a true byte; a flag has two states, so it could not carry each kind of delivery
            // apart.
            if (version >= 7) {
                block.WriteInt(x.m_nDelivery);
            } else {
                block.WriteBool(x.m_nDelivery == gcDoEntitySendMessage::DELIVERY_POST_NET);
            }
            block.End();
        });
    // Called after the assignment from tRow, so that it adds the four slots and the bound text to
    // this row.
    tCallRow<gcDoEntitySendMessage>(row);
    // Version 6's net flag is the net post.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoEntitySendMessage>(read);
        EXPECT_EQ(x.m_nDelivery, gcDoEntitySendMessage::DELIVERY_POST_NET);
        EXPECT_EQ(x.m_nLevel, gcDoEntitySendMessage::LEVEL_HIGH);
        // The part before the changed field has to survive too: four parameters and the override.
        EXPECT_EQ(x.m_params.GetSize(), gcDoEntitySendMessage::MAX_PARAMS);
        EXPECT_NE(x.m_pEventParams.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntitySendMessage>(o);
        // The message is listed without an offset behind it, because the filler sets none in it.
        std::vector<const cBase*> out{&x.m_entity, &x.m_entity.m_Relation, &x.m_message};
        tAddCallVisits(out, x);
        return out;
    };
    rows.push_back(row);
}

// Cameras: the three camera modes and the camera operations.
inline void tFillCameraMode(gcDoCameraMode& x) {
    // Sets the part that the three camera modes inherit. The constant is owned by the mode itself,
    // which is passed by its base type.
    x.m_camera.m_Entity.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
    x.m_blendTime.Set(tConst(x, 0.5f));
    x.m_bHoldCondition = true;
}
// The derived block's header, then the complete gcDoCameraMode block.
inline void tLayCameraMode(cFile& file, const gcDoCameraMode& x) {
    // The base class's block has a version of its own, fixed at 1 here, no matter which version of
    // the derived record is being laid.
    cWriteBlock block(file, 1);
    tLayAction(file);
    x.m_camera.Write(file);
    tLayNode(block, x.m_blendTime.Get());
    block.WriteBool(x.m_bHoldCondition);
    block.End();
}
// For records of older versions of the derived class: the base part has not changed between them,
// so all three of its fields have to arrive as filled.
inline void tCheckCameraMode(const gcDoCameraMode& x) {
    EXPECT_EQ(x.m_camera.m_Entity.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_PARTICIPANT1);
    EXPECT_NE(x.m_blendTime.Get(), nullptr);
    EXPECT_TRUE(x.m_bHoldCondition);
}
// A desired camera or entity and what it holds, in visiting order.
inline void tAddEntity(std::vector<const cBase*>& out, const gcDesiredEntity& entity) {
    // An entity selector always brings its embedded relation along as the next node in a visit.
    out.push_back(&entity);
    out.push_back(&entity.m_Relation);
}
inline std::vector<const cBase*> tCameraVisits(const gcDesiredCamera& camera) {
    // A desired camera stands for three nodes: the camera, the entity embedded in it and that
    // entity's relation.
    std::vector<const cBase*> out{&camera};
    tAddEntity(out, camera.m_Entity);
    return out;
}
// What a camera mode's visit reaches before the derived fields.
inline std::vector<const cBase*> tModeVisits(const gcDoCameraMode& mode) {
    // The blend time follows the camera's three nodes, which makes four before the derived class
    // adds its own.
    std::vector<const cBase*> out = tCameraVisits(mode.m_camera);
    out.push_back(mode.m_blendTime.Get());
    return out;
}
inline void tCameraRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoCameraFollowEntity>(
        [](cBase& o) {
            auto& x = tAs<gcDoCameraFollowEntity>(o);
            tFillCameraMode(x);
            x.m_entity.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_nFollowKind = 2;
        },
        "<Participant1>.Camera.FollowEntity?\?\?( <Participant1> )",
        "<Participant1>.Camera.FollowEntity?\?\?( <Participant1> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoCameraFollowEntity>(o);
            cWriteBlock block(file, version);
            // No tLayAction here: the base class's block already contains the action part, and
            // laying it twice would shift everything behind it.
            tLayCameraMode(file, x);
            x.m_entity.Write(file);
            if (version >= 2) block.WriteInt(x.m_nFollowKind);
            block.End();
        });
    // Version 1 chases.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoCameraFollowEntity>(read);
        tCheckCameraMode(x);
        EXPECT_EQ(x.m_entity.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_PARTICIPANT1);
        // The filler set another kind, 2, so this shows that a version 1 record falls back to
        // chasing.
        EXPECT_EQ(x.m_nFollowKind, gcDoCameraFollowEntity::FOLLOW_CHASE);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoCameraFollowEntity>(o);
        std::vector<const cBase*> out = tModeVisits(x);
        tAddEntity(out, x.m_entity);
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoCameraLookFromEntityNode>(
        [](cBase& o) {
            auto& x = tAs<gcDoCameraLookFromEntityNode>(o);
            tFillCameraMode(x);
            x.m_entity.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            // Name and index are joined in the line: "Head" and 2 print as 'Head2'.
            x.m_nodeName = cName("Head");
            x.m_nodeIndex.Set(tConst(o, 2.0f));
            x.m_bNodeFlag = true;
        },
        "<Participant1>.Camera.LookFromEntityNode( <Participant1>, 'Head2' )",
        "<Participant1>.Camera.LookFromEntityNode( <Participant1>, 'Head2' )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoCameraLookFromEntityNode>(o);
            cWriteBlock block(file, version);
            tLayCameraMode(file, x);
            x.m_entity.Write(file);
            // The name is written through the block, while the embedded entity before it goes to
            // the file; both continue the same stream.
            x.m_nodeName.Write(block);
            if (version >= 2) block.WriteBool(x.m_bNodeFlag);
            if (version >= 3) tLayNode(block, x.m_nodeIndex.Get());
            block.End();
        });
    // Version 1 has neither flag nor index, version 2 no index.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoCameraLookFromEntityNode>(read);
        tCheckCameraMode(x);
        EXPECT_STREQ(x.m_nodeName.GetString(), "Head");
        // Version 2 already has the flag and version 1 has not, so the expectation depends on the
        // version, whereas the index is absent from both.
        EXPECT_EQ(x.m_bNodeFlag, version >= 2);
        EXPECT_EQ(x.m_nodeIndex.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoCameraLookFromEntityNode>(o);
        std::vector<const cBase*> out = tModeVisits(x);
        tAddEntity(out, x.m_entity);
        out.push_back(x.m_nodeIndex.Get());
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoCameraLookFromPoint>(
        [](cBase& o) {
            auto& x = tAs<gcDoCameraLookFromPoint>(o);
            tFillCameraMode(x);
            // Point and target use the same kind but print differently: the point as question
            // marks, the target as "<Participant1>".
            x.m_point.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_target.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "<Participant1>.Camera.LookFromPointAtEntity( ?\?\?, <Participant1> )",
        "<Participant1>.Camera.LookFromPointAtEntity( ?\?\?, <Participant1> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoCameraLookFromPoint>(o);
            cWriteBlock block(file, version);
            tLayCameraMode(file, x);
            x.m_point.Write(file);
            x.m_target.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoCameraLookFromPoint>(o);
        std::vector<const cBase*> out = tModeVisits(x);
        // The point adds a single node because it is no entity and has no relation; the target
        // adds two.
        out.push_back(&x.m_point);
        tAddEntity(out, x.m_target);
        return out;
    };
    rows.push_back(row);

    row = tRow<gcDoCameraOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoCameraOp>(o);
            x.m_camera.m_Entity.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_nOperation = gcDoCameraOp::OP_STOP_EFFECT;
            x.m_bHoldCondition = true;
            x.m_valueA.Set(tConst(o, 2.0f));
            x.m_valueB.Set(tConst(o, 3.0f));
            // Mask and colour do not show in the line; they are carried by the record, where both
            // are plain 32-bit words.
            x.m_mask = eCollisionMask(5);
            x.m_color = mColor(0x008000FFu);
            x.m_entity.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "<Participant1>.Camera.?\?\?( 2, 3, none )", "<Participant1>.Camera.?\?\?( 2, 3, none )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoCameraOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_camera.Write(file);
            block.WriteInt(x.m_nOperation);
            // The hold flag stands between the operation and the two values. The mask, the colour
            // and a null handle follow, and from version 2 the entity closes the record.
            block.WriteBool(x.m_bHoldCondition);
            tLayNode(block, x.m_valueA.Get());
            tLayNode(block, x.m_valueB.Get());
            block.WriteU32(x.m_mask.Get());
            block.WriteU32(x.m_color.GetPacked());
            block.WriteU32(0xFFFFFFFFu);  // the null handle
            if (version >= 2) x.m_entity.Write(file);
            block.End();
        });
    // Version 1 keeps the entity at the initiator.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoCameraOp>(read);
        EXPECT_EQ(x.m_nOperation, gcDoCameraOp::OP_STOP_EFFECT);
        EXPECT_TRUE(x.m_bHoldCondition);
        EXPECT_EQ(x.m_mask.Get(), 5u);
        EXPECT_EQ(x.m_color.GetPacked(), 0x008000FFu);
        // The filled entity names participant 1, so reading the initiator shows that the missing
        // field was left alone.
        EXPECT_EQ(x.m_entity.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_INITIATOR);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoCameraOp>(o);
        std::vector<const cBase*> out = tCameraVisits(x.m_camera);
        out.push_back(x.m_valueA.Get());
        out.push_back(x.m_valueB.Get());
        tAddEntity(out, x.m_entity);
        return out;
    };
    rows.push_back(row);
}

// Cinematics and movies: handles empty, a streamed cinematic by group and index, which outside
// any map reports and starts nothing.
inline void tCinematicRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoPlayCinematic>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayCinematic>(o);
            x.m_nOperation = gcDoPlayCinematic::OP_PLAY_STREAMED_BY_INDEX;
            x.m_streamedCinematic = cTypedGUID<gcStreamedCinematic>(cGUID(1, 2));
            x.m_pParticipant.Set(tEntityRef(o));
            // Just the first parameter slot is set. It prints last, after group 3 and index 4, and
            // vanishes from the emptied line, while group and index stay because they are no
            // parameter slots.
            x.m_params.SetAt(0, tConst(o, 2.0f));
            x.m_group.Set(tConst(o, 3.0f));
            x.m_index.Set(tConst(o, 4.0f));
        },
        "PlayStreamedCinematic( 3, 4, 2 )", "PlayStreamedCinematic( 3, 4 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayCinematic>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            block.WriteU32(0xFFFFFFFFu);                    // the null cinematic
            if (version >= 3) block.WriteU32(0xFFFFFFFFu);  // the null external cinematic
            block.WriteU32(x.m_streamedCinematic.GetFirst());
            block.WriteU32(x.m_streamedCinematic.GetSecond());
            tLayNode(block, x.m_pParticipant.Get());
            block.WriteU32(static_cast<uint32_t>(x.m_params.GetSize()));
            for (int i = 0; i < x.m_params.GetSize(); ++i) tLayNode(block, x.m_params[i]);
            // The group came with version 5 but precedes the index of version 4. A version 4
            // record thus has the index right after the parameters.
            if (version >= 5) tLayNode(block, x.m_group.Get());
            if (version >= 4) tLayNode(block, x.m_index.Get());
            block.End();
        });
    // The index comes with version 4 and the group with 5; before, they stay empty.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoPlayCinematic>(read);
        EXPECT_EQ(x.m_nOperation, gcDoPlayCinematic::OP_PLAY_STREAMED_BY_INDEX);
        EXPECT_EQ(x.m_streamedCinematic, cGUID(1, 2));
        EXPECT_NE(x.m_pParticipant.Get(), nullptr);
        // The ASSERT guards the element access on the next line.
        ASSERT_EQ(x.m_params.GetSize(), 1);
        EXPECT_NE(x.m_params[0], nullptr);
        EXPECT_EQ(x.m_index.Get() != nullptr, version >= 4);
        EXPECT_EQ(x.m_group.Get() != nullptr, version >= 5);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayCinematic>(o);
        const auto* reference = static_cast<const gcDesiredEntity*>(x.m_pParticipant.Get());
        return std::vector<const cBase*>{reference, &reference->m_Relation, x.m_params[0], x.m_group.Get(),
                                         x.m_index.Get()};
    };
    // Used here for its slots and bound text alone. This class has no override, so tFillCall and
    // tLayCallTail would not fit it.
    tCallRow<gcDoPlayCinematic>(row);
    rows.push_back(row);

    row = tRow<gcDoPlayMovie>(
        [](cBase& o) {
            auto& x = tAs<gcDoPlayMovie>(o);
            // The fixed name is filled besides the name operand. The line shows the operand, as
            // "String Const", and so "Intro" is covered by the record.
            x.m_movieName = cName("Intro");
            x.m_bSkippable = false;
            x.m_skipDelay.Set(tConst(o, 2.0f));
            x.m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED_BY_INDEX;
            x.m_streamedCinematic = cTypedGUID<gcStreamedCinematic>(cGUID(5, 6));
            x.m_pParticipant.Set(tEntityRef(o));
            x.m_cinematicValue.Set(tConst(o, 1.5f));
            x.m_group.Set(tConst(o, 3.0f));
            x.m_index.Set(tConst(o, 4.0f));
            auto* name = static_cast<tStringConst*>(cNewObject<tStringConst>(tPoolOf(o), &o));
            name->m_text = u"Outro";
            x.m_pMovieNameValue.Set(name);
        },
        "PlayMovie( String Const, StreamedCinematic=3, 4 )",
        "PlayMovie( String Const, StreamedCinematic=3, 4 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPlayMovie>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_movieName.Write(block);
            block.WriteBool(x.m_bSkippable);
            // The whole cinematic part came in one step, so version 1 goes straight from the
            // skippable flag to the end of the block.
            if (version >= 2) {
                block.WriteInt(x.m_nCinematicKind);
                block.WriteU32(0xFFFFFFFFu);  // the null cinematic
                block.WriteU32(0xFFFFFFFFu);  // the null external cinematic
                block.WriteU32(x.m_streamedCinematic.GetFirst());
                block.WriteU32(x.m_streamedCinematic.GetSecond());
                tLayNode(block, x.m_pParticipant.Get());
                tLayNode(block, x.m_cinematicValue.Get());
            }
            if (version >= 4) tLayNode(block, x.m_group.Get());
            if (version >= 3) {
                tLayNode(block, x.m_index.Get());
                tLayNode(block, x.m_pMovieNameValue.Get());
            }
            if (version == 5) block.WriteFloat(9.0f);  // read and dropped
            // In version 6 neither the float of version 5 nor the delay is present: its record
            // ends after the name operand.
            if (version >= 7) tLayNode(block, x.m_skipDelay.Get());
            block.End();
        });
    // Version 1 holds the name and the flag alone; 2 adds the cinematic; 3 the index and the name
    // value; 4 the group; 5 a float that nothing keeps; 7 the skip delay.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoPlayMovie>(read);
        EXPECT_STREQ(x.m_movieName.GetString(), "Intro");
        EXPECT_FALSE(x.m_bSkippable);
        // Each line gives the version in which its field appeared; a version 3 record, for
        // instance, has the index and the name operand but no group.
        EXPECT_EQ(x.m_nCinematicKind, version >= 2 ? gcDoPlayMovie::KIND_STREAMED_BY_INDEX : 0);
        EXPECT_EQ(x.m_streamedCinematic.IsValid(), version >= 2);
        EXPECT_EQ(x.m_pParticipant.Get() != nullptr, version >= 2);
        EXPECT_EQ(x.m_cinematicValue.Get() != nullptr, version >= 2);
        EXPECT_EQ(x.m_index.Get() != nullptr, version >= 3);
        EXPECT_EQ(x.m_pMovieNameValue.Get() != nullptr, version >= 3);
        EXPECT_EQ(x.m_group.Get() != nullptr, version >= 4);
        // Unconditional, because the delay is part of no version that counts as old here.
        EXPECT_EQ(x.m_skipDelay.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoPlayMovie>(o);
        const auto* reference = static_cast<const gcDesiredEntity*>(x.m_pParticipant.Get());
        // The group is visited before the index, and the skip delay comes last although the filler
        // sets it early.
        return std::vector<const cBase*>{
            reference,       &reference->m_Relation,    x.m_cinematicValue.Get(), x.m_group.Get(),
            x.m_index.Get(), x.m_pMovieNameValue.Get(), x.m_skipDelay.Get()};
    };
    rows.push_back(row);
}
#include "gcgamecore/gcaction/entityactionrows.h"
#include "gcgamecore/gcaction/physicsactionrows.h"
#include "gcgamecore/gcaction/queryactionrows.h"

// Save games, object loads, the lobby, the network, the console and stats tracking.
inline tStringConst* tText(cBase& owner, const char16_t* text) {
    // The counterpart of tConst for text operands: a string constant in the owner's pool, left for
    // the caller to attach.
    auto* node = static_cast<tStringConst*>(cNewObject<tStringConst>(tPoolOf(owner), &owner));
    node->m_text = text;
    return node;
}
inline void tOperationRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoSaveGameOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoSaveGameOp>(o);
            x.m_nOperation = 15;
            x.m_valueA.Set(tConst(o, 1.0f));
            x.m_valueB.Set(tConst(o, 2.0f));
            x.m_valueC.Set(tConst(o, 3.0f));
            x.m_valueD.Set(tConst(o, 4.0f));
        },
        "SaveGameOp( ?\?\?, 1 )", "SaveGameOp( ?\?\?, 1 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoSaveGameOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            // The second value is laid before the first, then the third and fourth. The visit goes
            // the same way, so the names must not be sorted into alphabetical order.
            tLayNode(block, x.m_valueB.Get());
            tLayNode(block, x.m_valueA.Get());
            tLayNode(block, x.m_valueC.Get());
            if (version >= 6) tLayNode(block, x.m_valueD.Get());
            block.End();
        });
    // Version 5 has no buffer value.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoSaveGameOp>(read);
        EXPECT_EQ(x.m_nOperation, 15);
        EXPECT_NE(x.m_valueA.Get(), nullptr);
        EXPECT_NE(x.m_valueB.Get(), nullptr);
        EXPECT_NE(x.m_valueC.Get(), nullptr);
        // The one operand that version 5 lacks; the three checks above show that the fields before
        // it still arrive.
        EXPECT_EQ(x.m_valueD.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoSaveGameOp>(o);
        return std::vector<const cBase*>{x.m_valueB.Get(), x.m_valueA.Get(), x.m_valueC.Get(),
                                         x.m_valueD.Get()};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoObjectLoad>(
        [](cBase& o) {
            auto& x = tAs<gcDoObjectLoad>(o);
            x.m_nOperation = gcDoObjectLoad::OP_END_LOAD;
            x.m_group.Set(tConst(o, 1.0f));
            x.m_row.Set(tConst(o, 2.0f));
            x.m_column.Set(tConst(o, 3.0f));
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
        },
        "Object?\?\?( )", "Object?\?\?( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoObjectLoad>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            // The table handle is laid through the stream operator as the object holds it; the
            // filler leaves it untouched.
            block << x.m_table;
            tLayNode(block, x.m_row.Get());
            tLayNode(block, x.m_column.Get());
            // The group is the first operand that the filler sets but follows row and column in
            // the record, since it was added in version 2. The entity of version 3 comes behind
            // it.
            if (version >= 2) tLayNode(block, x.m_group.Get());
            if (version >= 3) x.m_entity.Write(file);
            block.End();
        });
    // Version 1 has no group, versions 1 and 2 no entity.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoObjectLoad>(read);
        EXPECT_EQ(x.m_nOperation, gcDoObjectLoad::OP_END_LOAD);
        EXPECT_NE(x.m_row.Get(), nullptr);
        EXPECT_NE(x.m_column.Get(), nullptr);
        EXPECT_EQ(x.m_group.Get() != nullptr, version >= 2);
        // Checks that the filler's kind did not appear from nowhere, without fixing which kind the
        // object has instead.
        EXPECT_NE(x.m_entity.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PARTICIPANT3);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoObjectLoad>(o);
        return std::vector<const cBase*>{x.m_row.Get(), x.m_column.Get(), x.m_group.Get(), &x.m_entity,
                                         &x.m_entity.m_Relation};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoLobbyOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyOp>(o);
            x.m_nOperation = 11;
            x.m_valueA.Set(tConst(o, 1.0f));
            x.m_valueB.Set(tConst(o, 2.0f));
            // The text operand is left out of the description line, which shows the two numbers
            // alone; record and visit include it as the third node.
            x.m_pPassword.Set(tText(o, u"secret"));
        },
        "Lobby.?\?\?( 1, 2 )", "Lobby.?\?\?( 1, 2 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_valueA.Get());
            tLayNode(block, x.m_valueB.Get());
            tLayNode(block, x.m_pPassword.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoLobbyOp>(o);
        return std::vector<const cBase*>{x.m_valueA.Get(), x.m_valueB.Get(), x.m_pPassword.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLobbyConfigureGame>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyConfigureGame>(o);
            x.m_nOperation = gcDoLobbyConfigureGame::SET_MAP_INDEX;
            // The value 4 is the argument in the line. Operation and value are all there is to the
            // record.
            x.m_value.Set(tConst(o, 4.0f));
        },
        "LobbyGame.Set?\?\?( 4 )", "LobbyGame.Set?\?\?( 4 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyConfigureGame>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_value.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoLobbyConfigureGame>(o).m_value.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLobbyFriendOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyFriendOp>(o);
            x.m_nOperation = 5;
            x.m_index.Set(tConst(o, 1.0f));
            // The flag is not part of the line; it is the last byte of the record, behind the
            // operand.
            x.m_bFlag = true;
        },
        "Friend.?\?\?( 1 )", "Friend.?\?\?( 1 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyFriendOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_index.Get());
            block.WriteBool(x.m_bFlag);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoLobbyFriendOp>(o).m_index.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLobbyMailOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyMailOp>(o);
            x.m_nOperation = 3;
            // The number is shown as question marks in the line, and in the record it stands
            // between the operation and the operand.
            x.m_nNumber = 7;
            x.m_index.Set(tConst(o, 1.0f));
        },
        "LobbyMail.?\?\?( 1, ?\?\? )", "LobbyMail.?\?\?( 1, ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyMailOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            block.WriteInt(x.m_nNumber);
            tLayNode(block, x.m_index.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoLobbyMailOp>(o).m_index.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLobbyScoreboardOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyScoreboardOp>(o);
            x.m_nOperation = 4;
            // With this at 0 the line takes the ids from the numeric operands, 5 and 6, and not
            // from the texts "12" and "13". All four operands are filled and laid whichever pair
            // is in use.
            x.m_nIdsAsText = 0;
            x.m_scoreboard.Set(tConst(o, 5.0f));
            x.m_second.Set(tConst(o, 6.0f));
            x.m_pScoreboardText.Set(tText(o, u"12"));
            x.m_pSecondText.Set(tText(o, u"13"));
            x.m_valueX.Set(tConst(o, 1.0f));
            x.m_valueY.Set(tConst(o, 2.0f));
        },
        "Scoreboard.?\?\?( 1, 5, 6, 2 )", "Scoreboard.?\?\?( 1, 5, 6, 2 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyScoreboardOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            block.WriteInt(x.m_nIdsAsText);
            tLayNode(block, x.m_scoreboard.Get());
            tLayNode(block, x.m_second.Get());
            tLayNode(block, x.m_pScoreboardText.Get());
            tLayNode(block, x.m_pSecondText.Get());
            // The X and Y operands close the record from version 2 on. In the line they stand
            // around the ids instead: 1, 5, 6, 2.
            if (version >= 2) {
                tLayNode(block, x.m_valueX.Get());
                tLayNode(block, x.m_valueY.Get());
            }
            block.End();
        });
    // Version 1 has neither X nor Y.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoLobbyScoreboardOp>(read);
        EXPECT_EQ(x.m_nOperation, 4);
        // The last operand that version 1 has; finding it shows that the record was read to its
        // end before the missing fields were left empty.
        EXPECT_NE(x.m_pSecondText.Get(), nullptr);
        EXPECT_EQ(x.m_valueX.Get(), nullptr);
        EXPECT_EQ(x.m_valueY.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoLobbyScoreboardOp>(o);
        return std::vector<const cBase*>{x.m_scoreboard.Get(),  x.m_second.Get(), x.m_pScoreboardText.Get(),
                                         x.m_pSecondText.Get(), x.m_valueX.Get(), x.m_valueY.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoLobbyUserOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoLobbyUserOp>(o);
            x.m_nOperation = 0;
            x.m_nNumber = 3;
            // The operand 1 is the first argument of the line, the number 3 shows as question
            // marks, and the flag has no place in it.
            x.m_index.Set(tConst(o, 1.0f));
            x.m_bFlag = true;
        },
        "User.?\?\?( 1, ?\?\? )", "User.?\?\?( 1, ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoLobbyUserOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            block.WriteInt(x.m_nNumber);
            tLayNode(block, x.m_index.Get());
            block.WriteBool(x.m_bFlag);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoLobbyUserOp>(o).m_index.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoNetworkOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoNetworkOp>(o);
            x.m_nOperation = 2;
            x.m_value.Set(tConst(o, 3.0f));
            x.m_pText.Set(tText(o, u"https://x.org"));
        },
        "Network.?\?\?( 3 )", "Network.?\?\?( 3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoNetworkOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_value.Get());
            // Version 2 ends after the value. The text does not show in the line either, so it is
            // seen by the current record and the visit.
            if (version >= 3) tLayNode(block, x.m_pText.Get());
            block.End();
        });
    // Version 2 has no text.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoNetworkOp>(read);
        EXPECT_EQ(x.m_nOperation, 2);
        EXPECT_NE(x.m_value.Get(), nullptr);
        EXPECT_EQ(x.m_pText.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoNetworkOp>(o);
        return std::vector<const cBase*>{x.m_value.Get(), x.m_pText.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoConsoleOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoConsoleOp>(o);
            // The line shows the first three values and not the fourth, which makes the record and
            // the visit the places where the fourth counts.
            x.m_nOperation = 38;
            x.m_nForm = 1;
            x.m_value0.Set(tConst(o, 1.0f));
            x.m_value1.Set(tConst(o, 2.0f));
            x.m_value2.Set(tConst(o, 3.0f));
            x.m_value3.Set(tConst(o, 4.0f));
        },
        "Console.?\?\?( 1, 2, 3 )", "Console.?\?\?( 1, 2, 3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoConsoleOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            // Version 1 consists of the operation alone, and version 4 of the operation and this
            // first value; neither has the unread bytes that version 3 adds.
            if (version >= 2) tLayNode(block, x.m_value0.Get());
            // Versions 3 and 6 end on bytes that nothing reads.
            auto trailing = [&block] {
                // Three words, 12 bytes in all, that no field accounts for. The reader has to skip
                // to the end of the block; if it went on from where it stopped reading, the next
                // record would start in the wrong place.
                for (uint32_t word : {0x11111111u, 0x22222222u, 0x33333333u}) block.WriteU32(word);
            };
            if (version == 3) trailing();
            if (version >= 5 && version != 3) {
                tLayNode(block, x.m_value1.Get());
                tLayNode(block, x.m_value2.Get());
                tLayNode(block, x.m_value3.Get());
            }
            // In version 6 the unread words follow after the four values, where version 7 puts the
            // first of its references.
            if (version == 6) trailing();
            if (version >= 7) {
                // The four references share a layout, so they are laid in a loop over their
                // addresses, in member order; the fifth was added a version later and the form one
                // after that.
                for (const gcEnumerationEntryRef* ref :
                     {&x.m_reference0, &x.m_reference1, &x.m_reference2, &x.m_reference3})
                    block << *ref;
            }
            if (version >= 8) block << x.m_reference4;
            if (version >= 9) block.WriteInt(x.m_nForm);
            block.End();
        });
    // Fields of later versions keep their defaults; versions 3 and 6 read without a report.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoConsoleOp>(read);
        EXPECT_EQ(x.m_nOperation, 38);
        EXPECT_EQ(x.m_value0.Get() != nullptr, version >= 2);
        EXPECT_EQ(x.m_value1.Get() != nullptr, version >= 5);
        EXPECT_EQ(x.m_value3.Get() != nullptr, version >= 5);
        // The filled form is 1; as old versions lie before the current one, the check states the
        // rule by version number and not by the row's current version.
        EXPECT_EQ(x.m_nForm, version >= 9 ? 1 : 0);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoConsoleOp>(o);
        return std::vector<const cBase*>{x.m_value0.Get(), x.m_value1.Get(), x.m_value2.Get(),
                                         x.m_value3.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoStatsTrackingOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoStatsTrackingOp>(o);
            x.m_nOperation = 8;
            // The first value is the one argument in the line; the second value and both texts
            // follow it in the record in the order they are set here.
            x.m_value0.Set(tConst(o, 1.0f));
            x.m_value1.Set(tConst(o, 2.0f));
            x.m_pText0.Set(tText(o, u"a"));
            x.m_pText1.Set(tText(o, u"b"));
        },
        "StatsTracking.?\?\?( 1 )", "StatsTracking.?\?\?( 1 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoStatsTrackingOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_value0.Get());
            tLayNode(block, x.m_value1.Get());
            tLayNode(block, x.m_pText0.Get());
            tLayNode(block, x.m_pText1.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoStatsTrackingOp>(o);
        return std::vector<const cBase*>{x.m_value0.Get(), x.m_value1.Get(), x.m_pText0.Get(),
                                         x.m_pText1.Get()};
    };
    rows.push_back(row);
}

// Interface, device and viewport actions.
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdouieditboxop.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcaction/gcdouifade.h"
#include "gcgamecore/gcaction/gcdouilistop.h"
#include "gcgamecore/gcaction/gcdouisendmessage.h"
#include "gcgamecore/gcaction/gcdouisetfocus.h"
#include "gcgamecore/gcaction/gcdouisetfont.h"
#include "gcgamecore/gcaction/gcdouisetorigin.h"
#include "gcgamecore/gcaction/gcdouisetsprite.h"
#include "gcgamecore/gcaction/gcdouisetstate.h"
#include "gcgamecore/gcaction/gcdouisettext.h"
#include "gcgamecore/gcaction/gcdouisettextcolor.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"
#include "gcgamecore/gcaction/gcdouserop.h"
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"
#include "gcgamecore/gcaction/gcdoinputop.h"
#include "gcgamecore/gcaction/gcdomouseop.h"
#include "gcgamecore/gcaction/gcdouieditboxop.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcaction/gcdouifade.h"
#include "gcgamecore/gcaction/gcdouilistop.h"
#include "gcgamecore/gcaction/gcdouisendmessage.h"
#include "gcgamecore/gcaction/gcdouisetfocus.h"
#include "gcgamecore/gcaction/gcdouisetfont.h"
#include "gcgamecore/gcaction/gcdouisetorigin.h"
#include "gcgamecore/gcaction/gcdouisetsprite.h"
#include "gcgamecore/gcaction/gcdouisetstate.h"
#include "gcgamecore/gcaction/gcdouisettext.h"
#include "gcgamecore/gcaction/gcdouisettextcolor.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"
#include "gcgamecore/gcaction/gcdouserop.h"
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"

inline void tInterfaceRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoInputOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoInputOp>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_nControllerSource = gcDoInputOp::SOURCE_VALUE;
            // The controller is chosen by value, so the line begins with "Controller[3]" although
            // the entity is filled as well.
            x.m_nOperation = gcDoInputOp::OP_EXTRA5;
            x.m_nArg1 = 1;
            x.m_nArg2 = 1;
            x.m_nArg3 = 2;
            x.m_nButtonCode = 15;
            x.m_controller.Set(tConst(o, 3.0f));
            x.m_value1.Set(tConst(o, 5.0f));
            x.m_value2.Set(tConst(o, 6.0f));
            x.m_sprite.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "Controller[3].Input.?\?\?( 5, 6 )", "Controller[3].Input.?\?\?( 5, 6 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoInputOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_entity.Write(file);
            // The source was added in version 5 at this place, in front of older fields; the
            // controller operand of the same version goes behind the integers. An older record
            // therefore has the operation directly after the entity.
            if (version >= 5) block.WriteInt(x.m_nControllerSource);
            // Five integers that are there in all versions, written in this order. The list copies
            // the values, so it cannot be used to change the fields.
            for (int32_t word : {x.m_nOperation, x.m_nArg1, x.m_nArg2, x.m_nArg3, x.m_nButtonCode})
                block.WriteInt(word);
            if (version >= 5) tLayNode(block, x.m_controller.Get());
            // A version 4 record holds the entity, the five integers, the two values and the
            // sprite; a version 2 record stops after the integers.
            if (version >= 3) {
                tLayNode(block, x.m_value1.Get());
                tLayNode(block, x.m_value2.Get());
            }
            if (version >= 4) x.m_sprite.Write(file);
            block.End();
        });
    // Before 5 no controller source (the entity's) and no controller value; values from 3, the
    // sprite from 4.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoInputOp>(read);
        EXPECT_EQ(x.m_entity.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PARTICIPANT3);
        // The filler picked the value as source, so this shows the fallback to the entity for
        // records without the field.
        EXPECT_EQ(x.m_nControllerSource, gcDoInputOp::SOURCE_ENTITY);
        EXPECT_EQ(x.m_nOperation, gcDoInputOp::OP_EXTRA5);
        EXPECT_EQ(x.m_nArg3, 2);
        EXPECT_EQ(x.m_nButtonCode, 15);
        EXPECT_EQ(x.m_controller.Get(), nullptr);
        EXPECT_EQ(x.m_value1.Get() != nullptr, version >= 3);
        EXPECT_EQ(x.m_value2.Get() != nullptr, version >= 3);
        // Version 4 brings the participant kind from the record; for earlier ones the sprite stays
        // a fixed object.
        EXPECT_EQ(x.m_sprite.m_Helper.m_nKind, version >= 4 ? gcDesiredObjectHelper::KIND_PARTICIPANT1
                                                            : gcDesiredObjectHelper::KIND_FIXED);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoInputOp>(o);
        // The controller comes before the two values, the order of the current record. The sprite
        // is a member and is listed by its address.
        return std::vector<const cBase*>{&x.m_entity,      &x.m_entity.m_Relation, x.m_controller.Get(),
                                         x.m_value1.Get(), x.m_value2.Get(),       &x.m_sprite};
    };
    rows.push_back(row);

    row = tRow<gcDoMouseOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoMouseOp>(o);
            x.m_nOperation = gcDoMouseOp::OP_SET_CURSOR;
            x.m_color = mColor(0x80402010u);
            x.m_sprite.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "Mouse.?\?\?( ?\?\? )", "Mouse.?\?\?( ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoMouseOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            // The colour is written in its packed form, the same word that the check of version 1
            // compares.
            block.WriteU32(x.m_color.GetPacked());
            block.WriteU32(0xFFFFFFFFu);  // the null material
            if (version >= 2) x.m_sprite.Write(file);
            block.End();
        });
    // Version 1 has no sprite.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoMouseOp>(read);
        EXPECT_EQ(x.m_nOperation, gcDoMouseOp::OP_SET_CURSOR);
        EXPECT_EQ(x.m_color.GetPacked(), 0x80402010u);
        // Without the field in the record the sprite is expected as a fixed object and not as the
        // filler's participant.
        EXPECT_EQ(x.m_sprite.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
    };
    row.m_pVisits = [](const cBase& o) { return std::vector<const cBase*>{&tAs<gcDoMouseOp>(o).m_sprite}; };
    rows.push_back(row);

    row = tRow<gcDoUserOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoUserOp>(o);
            x.m_nOperation = gcDoUserOp::OP_SET_DEFAULT_USER;
            // The 9 is the argument in the line, and its node is the one that a visit reaches.
            x.m_value.Set(tConst(o, 9.0f));
        },
        "User.?\?\?( 9 )", "User.?\?\?( 9 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUserOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_value.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoUserOp>(o).m_value.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoViewportSetConfig>(
        [](cBase& o) {
            auto& x = tAs<gcDoViewportSetConfig>(o);
            // The layout and the null render target lie between the operation and the viewport in
            // the record, but the line shows the viewport 7 alone.
            x.m_nOperation = gcDoViewportSetConfig::OP_WORLD_OFF;
            x.m_nLayout = 3;
            x.m_viewport.Set(tConst(o, 7.0f));
        },
        "?\?\?( 7 )", "?\?\?( 7 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoViewportSetConfig>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            block.WriteInt(x.m_nLayout);
            block.WriteU32(0xFFFFFFFFu);  // the null render target
            tLayNode(block, x.m_viewport.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoViewportSetConfig>(o).m_viewport.Get()};
    };
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoUIShowDialog>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIShowDialog>(o);
            x.m_camera.m_nCamera = 3;
            x.m_dialog.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            // Several flags are combined here. FLAG_TRANSITION is the one that the lay function
            // treats differently by version.
            x.m_nFlags = gcDoUIShowDialog::FLAG_SHOW | gcDoUIShowDialog::FLAG_EASE |
                         gcDoUIShowDialog::FLAG_NOFOCUS | gcDoUIShowDialog::FLAG_TRANSITION;
            x.m_nTransition = gcDoUIShowDialog::TRANSITION_MOVE;
            x.m_transitionTime.Set(tConst(o, 2.0f));
            x.m_vStartOffset = mVector2(1.0f, 2.0f);
            x.m_vEndOffset = mVector2(3.0f, 4.0f);
            x.m_param1.Set(tConst(o, 5.0f));
            x.m_param2.Set(tConst(o, 6.0f));
            x.m_param3.Set(tConst(o, 7.0f));
            x.m_pParticipantA.Set(tEntityRef(o));
            // Another kind than participant A's, so the line reads "<Participant3>, <Player1>" and
            // an exchange would show.
            x.m_pParticipantB.Set(tEntityRef(o, gcDesiredEntityHelper::KIND_PLAYER1));
            x.m_bStoreResult = true;
            x.m_nResultSlot = 3;
            // The loop fills both event slots; comparing the slot's address picks the tags, 's'
            // and 't' for the shown event and 'h' and 'i' for the hidden one. The probes are owned
            // by the event, and the event by the action.
            for (gcScriptEventPtr* event : {&x.m_pOnShown, &x.m_pOnHidden}) {
                auto* e = static_cast<gcEvent*>(cNewObject<gcEvent>(tPoolOf(o), &o));
                tTwoProbes(*e, e->GetList(), event == &x.m_pOnShown ? 's' : 'h');
                event->Set(e);
            }
        },
        "?\?\? = ?\?\?.Camera.Show( ?\?\?, Trans=?\?\?, <Participant3>, <Player1>, Param1=5, Param2=6, "
        "Param3=7, "
        "onShown, onHidden )",
        "?\?\? = ?\?\?.Camera.Show( ?\?\?, Trans=?\?\?, <Participant3>, <Player1>, Param1=5, Param2=6, "
        "Param3=7, "
        "onShown, onHidden )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIShowDialog>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_camera.Write(file);
            x.m_dialog.Write(file);
            // Before 11 the kind alone meant a transition.
            block.WriteInt(version >= 11 ? x.m_nFlags : x.m_nFlags & ~gcDoUIShowDialog::FLAG_TRANSITION);
            block.WriteU32(x.m_nTransition);
            tLayNode(block, x.m_transitionTime.Get());
            block.WriteU32(0xFFFFFFFFu);  // the null material
            // The two offsets are laid as four separate floats, start before end and x before y:
            // 1, 2, 3, 4.
            for (float f : {x.m_vStartOffset.x, x.m_vStartOffset.y, x.m_vEndOffset.x, x.m_vEndOffset.y})
                block.WriteFloat(f);
            tLayNode(block, x.m_param1.Get());
            tLayNode(block, x.m_param2.Get());
            tLayNode(block, x.m_param3.Get());
            tLayNode(block, x.m_pOnShown.Get());
            tLayNode(block, x.m_pOnHidden.Get());
            tLayNode(block, x.m_pParticipantA.Get());
            // Participant B came with version 12 but stands before the result fields of version
            // 10. Version 11 thus goes from participant A straight to the store flag.
            if (version >= 12) tLayNode(block, x.m_pParticipantB.Get());
            if (version >= 10) {
                block.WriteBool(x.m_bStoreResult);
                block.WriteInt(x.m_nResultSlot);
            }
            block.End();
        });
    row.m_pCheckOld = [](const cBase& read, const cBase& filled, uint32_t version) {
        const auto& x = tAs<gcDoUIShowDialog>(read);
        // Records before version 11 are laid without FLAG_TRANSITION, yet the flags have to equal
        // the filled ones: the reader is expected to restore the flag from the transition kind.
        EXPECT_EQ(x.m_nFlags, tAs<gcDoUIShowDialog>(filled).m_nFlags);
        EXPECT_EQ(x.m_nTransition, gcDoUIShowDialog::TRANSITION_MOVE);
        EXPECT_EQ(x.m_vEndOffset.y, 4.0f);
        EXPECT_NE(x.m_pParticipantA.Get(), nullptr);
        EXPECT_EQ(x.m_pParticipantB.Get(), nullptr);
        EXPECT_EQ(x.m_bStoreResult, version >= 10);
        // Slot 3 comes back from versions that have the result fields and 0 from those before
        // version 10.
        EXPECT_EQ(x.m_nResultSlot, version >= 10 ? 3 : 0);
        ASSERT_NE(x.m_pOnShown.Get(), nullptr);
        // The filler gives the events no names, so the expected names are ones that reading the
        // action puts on them.
        EXPECT_STREQ(x.m_pOnShown.Get()->GetNamePointer(), "OnShown");
        ASSERT_NE(x.m_pOnHidden.Get(), nullptr);
        EXPECT_STREQ(x.m_pOnHidden.Get()->GetNamePointer(), "OnHidden");
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUIShowDialog>(o);
        const auto* a = static_cast<const gcDesiredEntity*>(x.m_pParticipantA.Get());
        const auto* b = static_cast<const gcDesiredEntity*>(x.m_pParticipantB.Get());
        // The camera, its entity and that entity's relation lead, then the dialog and the
        // operands. The participants are visited before the events, the opposite of the record,
        // where both events precede them.
        std::vector<const cBase*> out{&x.m_camera,
                                      &x.m_camera.m_Entity,
                                      &x.m_camera.m_Entity.m_Relation,
                                      &x.m_dialog,
                                      x.m_transitionTime.Get(),
                                      x.m_param1.Get(),
                                      x.m_param2.Get(),
                                      x.m_param3.Get(),
                                      a,
                                      &a->m_Relation,
                                      b,
                                      &b->m_Relation,
                                      x.m_pOnShown.Get()};
        tAddList(out, x.m_pOnShown.Get()->GetList());
        out.push_back(x.m_pOnHidden.Get());
        tAddList(out, x.m_pOnHidden.Get()->GetList());
        return out;
    };
    // These events are allocated nodes behind slots and no members, but a copy still gives them
    // GUIDs of their own. Both slots have to be set, as the pointers are followed without a test.
    row.m_pOwnGuids = [](const cBase& copy, const cBase& source) {
        const auto& x = tAs<gcDoUIShowDialog>(copy);
        const auto& f = tAs<gcDoUIShowDialog>(source);
        return std::vector<std::pair<cGUID, cGUID>>{
            {x.m_pOnShown.Get()->GetGUID(), f.m_pOnShown.Get()->GetGUID()},
            {x.m_pOnHidden.Get()->GetGUID(), f.m_pOnHidden.Get()->GetGUID()}};
    };
    rows.push_back(row);
}

// The widget actions: the selection of participant 3, then each class's fields.
inline void tSelectWidget(gcDesiredUIWidgetHelper& widget) {
    // Selects the widget through a helper that is plain data to a visit: the widget rows list no
    // node for it, and several of them therefore have no visit function at all.
    widget.m_nKind = gcDesiredUIWidgetHelper::KIND_PARTICIPANT3;
}

inline void tWidgetRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoUISetTextColor>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetTextColor>(o);
            tSelectWidget(x.m_widget);
            x.m_nSlot = 2;
            x.m_color = mColor(0x80102030u);
        },
        "<Participant3>.SetTextColor( ?\?\?, 0x80102030 )",
        "<Participant3>.SetTextColor( ?\?\?, 0x80102030 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetTextColor>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The selection writes itself through the action's block, unlike the embedded objects,
            // which take the file.
            x.m_widget.Write(block);
            block.WriteInt(x.m_nSlot);
            // The packed colour is the same number that the line prints in hexadecimal,
            // 0x80102030.
            block.WriteU32(x.m_color.GetPacked());
            block.End();
        });
    rows.push_back(row);

    row = tRow<gcDoUISetFont>([](cBase& o) { tSelectWidget(tAs<gcDoUISetFont>(o).m_widget); },
                              "<Participant3>.SetFont( <none> )", "<Participant3>.SetFont( <none> )",
                              [](cFile& file, const cBase& o, uint32_t version) {
                                  cWriteBlock block(file, version);
                                  tLayAction(file);
                                  tAs<gcDoUISetFont>(o).m_widget.Write(block);
                                  block.WriteU32(0xFFFFFFFFu);  // the null font
                                  block.End();
                              });
    rows.push_back(row);

    row = tRow<gcDoUISetOrigin>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetOrigin>(o);
            tSelectWidget(x.m_widget);
            x.m_nOrigin = 2;
            // This flag has no place in the line, so a lost byte would be noticed by the record
            // alone.
            x.m_bDialog = true;
        },
        "<Participant3>.SetOrigin( ?\?\? )", "<Participant3>.SetOrigin( ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetOrigin>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            block.WriteInt(x.m_nOrigin);
            block.WriteBool(x.m_bDialog);
            block.End();
        });
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoUISetSprite>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetSprite>(o);
            tSelectWidget(x.m_widget);
            x.m_nState = 2;
            x.m_sprite.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_bGamerPicture = true;
            // Set to false where its neighbours are true: a record without these fields is
            // expected to give true for this one, as the check of version 1 says.
            x.m_bFlag2 = false;
            x.m_bFlag3 = true;
            x.m_value.Set(tConst(o, 4.0f));
        },
        "<Participant3>.Set?\?\?Sprite( ?\?\? )", "<Participant3>.Set?\?\?Sprite( ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetSprite>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            block.WriteInt(x.m_nState);
            x.m_sprite.Write(file);
            // Three flags and the value were added together, so a version 1 record ends right
            // after the sprite's own record.
            if (version >= 2) {
                block.WriteBool(x.m_bGamerPicture);
                block.WriteBool(x.m_bFlag2);
                block.WriteBool(x.m_bFlag3);
                tLayNode(block, x.m_value.Get());
            }
            block.End();
        });
    // Version 1 ends after the sprite.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoUISetSprite>(read);
        EXPECT_EQ(x.m_nState, 2);
        EXPECT_EQ(x.m_sprite.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_PARTICIPANT1);
        EXPECT_FALSE(x.m_bGamerPicture);
        // This flag's expectation is the reverse of its neighbours', so the three must not be
        // checked as a group.
        EXPECT_TRUE(x.m_bFlag2);
        EXPECT_FALSE(x.m_bFlag3);
        EXPECT_EQ(x.m_value.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUISetSprite>(o);
        return std::vector<const cBase*>{&x.m_sprite, x.m_value.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoUISetState>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetState>(o);
            tSelectWidget(x.m_widget);
            x.m_nMask = 0x85;
            // The values count up over the seven operands in the order of the list, so x gets 1, y
            // gets 2 and the visible operand gets 7. The lay function walks the same list, and its
            // order is the record's.
            float v = 1.0f;
            for (gcValueRef* value :
                 {&x.m_x, &x.m_y, &x.m_width, &x.m_height, &x.m_opacity, &x.m_enabled, &x.m_visible})
                value->Set(tConst(o, v++));
            x.m_nSpriteState = 1;
            x.m_sprite.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "UISetStates( <Participant3>, ?\?\?, ?\?\?, ?\?\? )",
        "UISetStates( <Participant3>, ?\?\?, ?\?\?, ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetState>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            block.WriteInt(x.m_nMask);
            for (const gcValueRef* value :
                 {&x.m_x, &x.m_y, &x.m_width, &x.m_height, &x.m_opacity, &x.m_enabled, &x.m_visible})
                tLayNode(block, value->Get());
            block.WriteInt(x.m_nSpriteState);
            x.m_sprite.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUISetState>(o);
        // Seven operands and then the sprite; the mask decides nothing here, since the operands
        // are visited as they are filled.
        return std::vector<const cBase*>{x.m_x.Get(),       x.m_y.Get(),       x.m_width.Get(),
                                         x.m_height.Get(),  x.m_opacity.Get(), x.m_enabled.Get(),
                                         x.m_visible.Get(), &x.m_sprite};
    };
    rows.push_back(row);

    row = tRow<gcDoUIEffect>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIEffect>(o);
            tSelectWidget(x.m_widget);
            x.m_nOperation = gcDoUIEffect::OP_TO_END;
            // The effect, 6, is laid before the operation, because the operation was added behind
            // it in version 3.
            x.m_nEffect = 6;
        },
        "<Participant3>.?\?\?( )", "<Participant3>.?\?\?( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIEffect>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            block.WriteInt(x.m_nEffect);
            if (version >= 3) block.WriteInt(x.m_nOperation);
            block.End();
        });
    // Version 2 has no operation.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoUIEffect>(read);
        EXPECT_EQ(x.m_nEffect, 6);
        // The filler's operation is another one, so this shows what a record without the field
        // stands for: setting the effect.
        EXPECT_EQ(x.m_nOperation, gcDoUIEffect::OP_SET_EFFECT);
    };
    rows.push_back(row);

    row = tRow<gcDoUISetFocus>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetFocus>(o);
            tSelectWidget(x.m_widget);
            // Laid from version 3 on and absent from the line, which ends in empty parentheses
            // with or without it.
            x.m_bRaise = true;
        },
        "<Participant3>.SetFocus( )", "<Participant3>.SetFocus( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetFocus>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            if (version >= 3) block.WriteBool(x.m_bRaise);
            block.End();
        });
    // Version 2 has no raise flag.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoUISetFocus>(read);
        EXPECT_EQ(x.m_widget.m_nKind, gcDesiredUIWidgetHelper::KIND_PARTICIPANT3);
        // The filled flag is true, so false shows that nothing was read for it, while the line
        // above shows that the selection did arrive.
        EXPECT_FALSE(x.m_bRaise);
    };
    rows.push_back(row);

    row = tRow<gcDoUIListOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIListOp>(o);
            tSelectWidget(x.m_widget);
            x.m_value.Set(tConst(o, 3.0f));
            x.m_nOperation = 4;
        },
        "<Participant3>.?\?\?( 3 )", "<Participant3>.?\?\?( 3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIListOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            // The value stands before the operation here; the edit box action below has its
            // operation first.
            tLayNode(block, x.m_value.Get());
            block.WriteU32(x.m_nOperation);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoUIListOp>(o).m_value.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoUIEditBoxOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIEditBoxOp>(o);
            tSelectWidget(x.m_widget);
            x.m_nOperation = gcDoUIEditBoxOp::OP_INSERT;
            auto* text = static_cast<tStringConst*>(cNewObject<tStringConst>(tPoolOf(o), &o));
            // The text appears in the line without quotes, as "abc", while the number 2 does not
            // appear and is covered by record and visit.
            text->m_text = u"abc";
            x.m_pText.Set(text);
            x.m_value.Set(tConst(o, 2.0f));
        },
        "<Participant3>.?\?\?( abc )", "<Participant3>.?\?\?( abc )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIEditBoxOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            block.WriteU32(x.m_nOperation);
            tLayNode(block, x.m_pText.Get());
            tLayNode(block, x.m_value.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUIEditBoxOp>(o);
        return std::vector<const cBase*>{x.m_pText.Get(), x.m_value.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoUIWidgetForEach>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIWidgetForEach>(o);
            tSelectWidget(x.m_widget);
            // The probes are owned by the action that holds the body list, with the tags 'w' and
            // 'x'.
            tTwoProbes(o, x.m_body, 'w');
        },
        "ForEachWidgetIn( <Participant3> )", "ForEachWidgetIn( <Participant3> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIWidgetForEach>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            tLayList(file, x.m_body);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        std::vector<const cBase*> out;
        // The body's actions are all that a visit finds; the widget selection is no node.
        tAddList(out, tAs<gcDoUIWidgetForEach>(o).m_body);
        return out;
    };
    row.m_pLists = [](const cBase& o) {
        return std::vector<const gcExpressionList*>{&tAs<gcDoUIWidgetForEach>(o).m_body};
    };
    // One list, and other indexes lead to it as well, as in gcDoWhile.
    row.m_eOtherList = tOtherIndex::FIRST;
    rows.push_back(row);

    row = tRow<gcDoUISetText>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISetText>(o);
            tSelectWidget(x.m_widget);
            x.m_nSource = gcDoUISetText::SOURCE_VALUE;
            // The parameter index set below shows as "[3]" after the widget, and the text operand
            // as "[hi]".
            x.m_nParamMode = 1;
            auto* text = static_cast<tStringConst*>(cNewObject<tStringConst>(tPoolOf(o), &o));
            text->m_text = u"hi";
            x.m_pStringValue.Set(text);
            x.m_pStringTable.Set(
                static_cast<gcDesiredStringTable*>(cNewObject<gcDesiredStringTable>(tPoolOf(o), &o)));
            x.m_number.Set(tConst(o, 2.0f));
            x.m_nParamIndex = 3;
        },
        "<Participant3>[3].SetText( [hi] )", "<Participant3>[3].SetText( [hi] )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISetText>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Source and parameter mode come before the widget, which most widget actions lay
            // first.
            block.WriteU32(x.m_nSource);
            block.WriteU32(x.m_nParamMode);
            x.m_widget.Write(block);
            block.WriteU32(0xFFFFFFFFu);  // no string: no table, item 0
            block.WriteU32(0);
            // Text, number and string table are laid in this order and visited in the same one;
            // the filler sets the table before the number, which has no bearing on either.
            tLayNode(block, x.m_pStringValue.Get());
            tLayNode(block, x.m_number.Get());
            tLayNode(block, x.m_pStringTable.Get());
            block.WriteU32(x.m_nParamIndex);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUISetText>(o);
        return std::vector<const cBase*>{x.m_pStringValue.Get(), x.m_number.Get(), x.m_pStringTable.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoUIFade>(
        [](cBase& o) {
            auto& x = tAs<gcDoUIFade>(o);
            x.m_nFader = 1;
            x.m_nFlags = gcDoUIFade::FLAG_RESTART;
            x.m_camera.m_nCamera = 3;
            x.m_time.Set(tConst(o, 2.0f));
            x.m_amount.Set(tConst(o, 5.0f));
            // The completion event is a member, so its probes 'c' and 'd' are owned by it and the
            // list is there from the start.
            tTwoProbes(x.m_completed, x.m_completed.GetList(), 'c');
            x.m_pParticipant.Set(tEntityRef(o));
            // The one parameter slot of this action. Its 8 stands in the last parentheses of the
            // line, and emptying the slot leaves these parentheses empty.
            x.m_params.SetAt(0, tConst(o, 8.0f));
        },
        "FadeOut?\?\?( <none>, over 2 seconds, onCompleted, ( 8 )",
        "FadeOut?\?\?( <none>, over 2 seconds, onCompleted ( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUIFade>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteU32(x.m_nFader);
            block.WriteInt(x.m_nFlags);
            x.m_camera.Write(file);
            block.WriteU32(0xFFFFFFFFu);  // the null material
            tLayNode(block, x.m_time.Get());
            // The amount came with version 4 and sits between the time and the event; a version 3
            // record goes from the time directly to the event's block.
            if (version >= 4) tLayNode(block, x.m_amount.Get());
            x.m_completed.Write(file);
            tLayNode(block, x.m_pParticipant.Get());
            // The parameter array is counted in the record like those of the call actions, here
            // with a literal 1 for the single slot.
            block.WriteU32(1);
            tLayNode(block, x.m_params[0]);
            block.End();
        });
    // Version 3 has no amount.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoUIFade>(read);
        EXPECT_EQ(x.m_nFader, 1u);
        EXPECT_EQ(x.m_nFlags, gcDoUIFade::FLAG_RESTART);
        EXPECT_NE(x.m_time.Get(), nullptr);
        // The neighbours on both sides, the time and the event, are checked too, so a reader that
        // took one of them for the amount would fail.
        EXPECT_EQ(x.m_amount.Get(), nullptr);
        EXPECT_EQ(x.m_completed.GetList().GetCount(), 2);
        EXPECT_NE(x.m_pParticipant.Get(), nullptr);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUIFade>(o);
        const auto* participant = static_cast<const gcDesiredEntity*>(x.m_pParticipant.Get());
        // The camera with its entity and relation, the two operands, the event with its actions,
        // then the participant with its relation and last the parameter.
        std::vector<const cBase*> out{&x.m_camera,    &x.m_camera.m_Entity, &x.m_camera.m_Entity.m_Relation,
                                      x.m_time.Get(), x.m_amount.Get(),     &x.m_completed};
        tAddList(out, x.m_completed.GetList());
        out.push_back(participant);
        out.push_back(&participant->m_Relation);
        out.push_back(x.m_params[0]);
        return out;
    };
    row.m_pParams = [](const cBase& o) {
        return std::vector<const gcExpression*>{tAs<gcDoUIFade>(o).m_params[0]};
    };
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )";
    row.m_pOwnGuids = [](const cBase& copy, const cBase& source) {
        // One pair, since the completion event is the one member of this action that gets an
        // identity of its own in a copy.
        return std::vector<std::pair<cGUID, cGUID>>{
            {tAs<gcDoUIFade>(copy).m_completed.GetGUID(), tAs<gcDoUIFade>(source).m_completed.GetGUID()}};
    };
    rows.push_back(row);

    row = tRow<gcDoUISendMessage>(
        [](cBase& o) {
            auto& x = tAs<gcDoUISendMessage>(o);
            tSelectWidget(x.m_widget);
            x.m_message.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            // Slot i gets i + 1, as in tFillCall; the line puts the four parameters into
            // parentheses of their own behind the override.
            for (int i = 0; i < gcDoUISendMessage::MAX_PARAMS; ++i)
                x.m_params.SetAt(i, tConst(o, static_cast<float>(i + 1)));
            auto* params =
                static_cast<gcDesiredEventParams*>(cNewObject<gcDesiredEventParams>(tPoolOf(o), &o));
            // Owned by the override node that holds it; index 1 is the "Param2" of the line.
            params->m_apParams[1].Set(tConst(*params, 9.0f));
            x.m_pEventParams.Set(params);
            x.m_bDialog = true;
        },
        "<Participant3>.SendMessage( ?\?\?, Param2=9, ( 1, 2, 3, 4 )",
        "<Participant3>.SendMessage( ?\?\?, Param2=9 ( )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoUISendMessage>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_widget.Write(block);
            x.m_message.Write(file);
            // The count is the class constant and not the array's size, so the layout stays at a
            // full set of slots, each written even if it is empty.
            block.WriteU32(gcDoUISendMessage::MAX_PARAMS);
            for (int i = 0; i < gcDoUISendMessage::MAX_PARAMS; ++i) tLayNode(block, x.m_params[i]);
            tLayNode(block, x.m_pEventParams.Get());
            block.WriteBool(x.m_bDialog);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoUISendMessage>(o);
        // The message entry has no offset here, so it adds a single node. The widget is not
        // listed.
        std::vector<const cBase*> out{&x.m_message};
        for (int i = 0; i < gcDoUISendMessage::MAX_PARAMS; ++i) out.push_back(x.m_params[i]);
        out.push_back(x.m_pEventParams.Get());
        out.push_back(x.m_pEventParams.Get()->m_apParams[1].Get());
        return out;
    };
    row.m_pParams = [](const cBase& o) {
        const auto& x = tAs<gcDoUISendMessage>(o);
        // Written out by hand for four slots, so a change of MAX_PARAMS has to be carried over to
        // this list.
        return std::vector<const gcExpression*>{x.m_params[0], x.m_params[1], x.m_params[2], x.m_params[3]};
    };
    row.m_sBoundText = "( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )";
    rows.push_back(row);
}

// Every row of the family, in the order of the groups.
inline const std::vector<tActionRow>& tActionRows() {
    // Built on the first call and kept until the process ends, so references to rows stay valid;
    // the language makes the initialization of a local static run once even with several threads.
    static const std::vector<tActionRow> s_rows = [] {
        std::vector<tActionRow> rows;
        // The order of these calls is the order of the rows. Code that picks a row by its number
        // would get another class if a group were inserted anywhere but at the end.
        tFlowRows(rows);
        tAssignRows(rows);
        tCallRows(rows);
        tEventParamRows(rows);
        tGameDataRows(rows);
        tMapRows(rows);
        tMediaRows(rows);
        tWorldRows(rows);
        tCinematicRows(rows);
        tPlayerRows(rows);
        tMessageRows(rows);
        tCameraRows(rows);
        tOperationRows(rows);
        tInterfaceRows(rows);
        tWidgetRows(rows);
        tEntityRows(rows);
        tPhysicsRows(rows);
        tQueryRows(rows);
        return rows;
    }();
    return s_rows;
}

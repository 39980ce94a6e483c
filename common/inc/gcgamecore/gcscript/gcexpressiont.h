#pragma once
// The class pattern of script actions and values (its type and record half is gcRecordT). A class
// derives from gcExpressionT<Class, Base> (Base: gcAction, gcValue, gcLValue or another such class)
// and declares only its constants, members, record, operands and evaluation:
//
//     class gcDoFoo : public gcExpressionT<gcDoFoo, gcAction> {
//     public:
//         static constexpr const char* TYPE_NAME = "gcDoFoo";
//         static constexpr const char* DISPLAY_NAME = "Foo";
//         static constexpr int TYPE_ID = 321;
//         static constexpr uint32_t VERSION = 2;           // TYPE_FLAGS too, when not 0
//
//         explicit gcDoFoo(cBase* owner = nullptr) : gcExpressionT(owner) {}
//         float Execute() override;
//         void Describe(cTextWriter& text) const override;   // when it adds to the name
//
//         cBasePtr<gcValue> m_pA{this};
//         int32_t m_nCount = 0;
//
//         struct Record;
//         using Params = gcParams<&gcDoFoo::m_pA>;          // optional
//     };
//
//     // After the class, which the record's checks need complete:
//     struct gcDoFoo::Record : cRecord<gcDoFoo, gcAction, gcDoFoo::VERSION, 1,
//                                      cField<&gcDoFoo::m_pA>, cField<&gcDoFoo::m_nCount, 2>> {};
//
// and in its .cpp `cCLASS_STARTUP(gcDoFoo);`, named by its subsystem's start-up sub-list. The
// template gives the type record (parent Base::Type(), made by id unless abstract, no folder),
// GetType, Write, Read, CopyFrom and ForEach from the record, and from the operand list
// GetNumParams, GetParam and SetParam.
//
// Operands are single owned nodes (cBasePtr<T> or T*), several of them in order, or one array of
// owned slots (cBaseArray<T>). SetParam stores a node without deleting the one it replaces (the
// caller takes that back). A bad index asserts: "nIndex == 0" for a class with one operand, which
// is addressed all the same; "( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )" for several operands or
// an array, which then gives null or stores nothing. A class gives its own texts and rules with
//     gcParams<...>::Bound<"( nIndex >= 0 ) && ( nIndex < 2 )">    the bound's assertion text
//     gcParams<...>::Slot<"( pChild == NULL ) || ...">             the text for a node of a wrong class
//     gcParams<&C::m_pOne>::GetOnlyZero                            GetParam of another index is null
//
// Child action lists: `using Lists = gcActionLists<&C::m_a, &C::m_b>;` gives GetNumActionLists,
// GetActionList (the list's first node, null for another index) and SetActionList (the chain put
// in place as it is, the one it replaces not deleted; another index ignored). A class with one list
// addresses it for any index with the assertion "nIndex == 0"; gcActionListOnly<&C::m_a> gives null
// and ignores another index instead.
//
// A class whose visit order differs from its record order names it beside its record:
// `struct VisitOrder;` defined as `cVisitOrder<C::Record, cField<...>...>`.
//
// Frame() and EventParams() are the running script's frame and event parameters, null outside a
// script: an action that needs them answers 0.0 without them.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcexpression.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcrecordt.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

// The node class that a single operand member holds.
template <class M>
struct gcParamNode {
    using Type = std::remove_pointer_t<decltype(std::declval<M&>().Get())>;
};
template <class T>
struct gcParamNode<T*> {
    using Type = T;
};

// One operand member of a pattern class: its node and the store that keeps it.
template <class M>
struct gcParamSlot {
    static constexpr bool IS_ARRAY = requires(M & m) { m.GetSize(); };

    static gcExpression* Get(const M& member) {
        if constexpr (std::is_pointer_v<M>) {
            return member;
        } else {
            return member.Get();
        }
    }
    // Stores a node of the slot's class in place of the one there, which is not deleted; a node of
    // another class asserts the text and is not stored.
    static void Put(M& member, gcExpression* expression, const char* slotText) {
        using Node = typename gcParamNode<M>::Type;
        Node* node = DynamicCast<Node>(expression);
        cASSERTEXPR(node || !expression, slotText, nullptr);
        if (!node && expression) return;
        if constexpr (std::is_pointer_v<M>) {
            member = node;
        } else {
            member.Release();
            member.Set(node);
        }
    }
};

template <auto First, auto...>
struct gcFirstParam {
    static constexpr auto VALUE = First;
};

// An assertion text as a template argument.
template <size_t N>
struct gcAssertText {
    constexpr gcAssertText(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) m_sText[i] = text[i];
    }
    char m_sText[N];
};

// The operands of a pattern class, in the order of GetParam, with the assertion texts of a bad
// index and of a node of the wrong class; GET_ANY_INDEX: a single operand is also what GetParam of
// another index gives.
template <gcAssertText BoundText, gcAssertText SlotText, bool GET_ANY_INDEX, auto... Members>
struct gcParamsT {
    static constexpr int COUNT = sizeof...(Members);
    static_assert(COUNT > 0, "an operand list names its operands");

    template <gcAssertText Text>
    using Bound = gcParamsT<Text, SlotText, GET_ANY_INDEX, Members...>;
    template <gcAssertText Text>
    using Slot = gcParamsT<BoundText, Text, GET_ANY_INDEX, Members...>;
    using GetOnlyZero = gcParamsT<BoundText, SlotText, false, Members...>;

    template <class C>
    static int GetNum(const C& object) {
        if constexpr (IsArray<C>()) {
            return (object.*gcFirstParam<Members...>::VALUE).GetSize();
        } else {
            return COUNT;
        }
    }
    template <class C>
    static gcExpression* Get(const C& object, int nIndex) {
        if constexpr (IsArray<C>()) {
            const auto& array = (object.*gcFirstParam<Members...>::VALUE);
            if (!InRange(nIndex, array.GetSize())) return nullptr;
            return array[nIndex];
        } else {
            const int asked = nIndex;
            if (!CheckIndex(nIndex)) return nullptr;
            if (!GET_ANY_INDEX && asked != nIndex) return nullptr;
            gcExpression* result = nullptr;
            int i = 0;
            ((i++ == nIndex ? (void)(result = SlotOf<C, Members>::Get(object.*Members)) : (void)0), ...);
            return result;
        }
    }
    template <class C>
    static void Set(C& object, int nIndex, gcExpression* expression) {
        if constexpr (IsArray<C>()) {
            auto& array = (object.*gcFirstParam<Members...>::VALUE);
            if (!InRange(nIndex, array.GetSize())) return;
            using Node = std::remove_pointer_t<std::remove_reference_t<decltype(array[0])>>;
            Node* node = DynamicCast<Node>(expression);
            cASSERTEXPR(node || !expression, SlotText.m_sText, nullptr);
            if (node || !expression) array[nIndex] = node;
        } else {
            if (!CheckIndex(nIndex)) return;
            int i = 0;
            ((i++ == nIndex ? SlotOf<C, Members>::Put(object.*Members, expression, SlotText.m_sText)
                            : (void)0),
             ...);
        }
    }

private:
    template <class C, auto Member>
    using SlotOf = gcParamSlot<std::remove_cvref_t<decltype(std::declval<C&>().*Member)>>;

    template <class C>
    static constexpr bool IsArray() {
        if constexpr (COUNT == 1) {
            return (SlotOf<C, Members>::IS_ARRAY && ...);
        } else {
            static_assert(!(SlotOf<C, Members>::IS_ARRAY || ...), "an operand array is the only operand");
            return false;
        }
    }
    static bool InRange(int nIndex, int count) {
        const bool ok = nIndex >= 0 && nIndex < count;
        cASSERTEXPR(ok, BoundText.m_sText, nullptr);
        return ok;
    }
    // A class with one operand addresses it for any index.
    static bool CheckIndex(int& nIndex) {
        if constexpr (COUNT == 1) {
            cASSERTEXPR(nIndex == 0, "nIndex == 0", nullptr);
            nIndex = 0;
            return true;
        } else {
            return InRange(nIndex, COUNT);
        }
    }
};

template <auto... Members>
using gcParams = gcParamsT<"( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )", "pExpression is of the slot's class",
                           true, Members...>;

// The child action lists of a pattern class, in the order of GetActionList. ANY_INDEX: a single
// list is addressed for any index, asserting "nIndex == 0".
template <bool ANY_INDEX, auto... Members>
struct gcActionListsT {
    static constexpr int COUNT = sizeof...(Members);
    static_assert(COUNT > 0, "a list of child lists names its lists");
    static_assert(!ANY_INDEX || COUNT == 1, "only a single list is addressed for any index");

    template <class C>
    static gcExpression* Get(const C& object, int nIndex) {
        if (!CheckIndex(nIndex)) return nullptr;
        gcExpression* first = nullptr;
        int i = 0;
        ((i++ == nIndex ? (void)(first = (object.*Members).GetFirst()) : (void)0), ...);
        return first;
    }
    // Puts the chain in place as it is; the chain it replaces is not deleted.
    template <class C>
    static void Set(C& object, int nIndex, gcExpression* first) {
        if (!CheckIndex(nIndex)) return;
        int i = 0;
        ((i++ == nIndex ? (object.*Members).SetChain(first) : (void)0), ...);
    }

private:
    static bool CheckIndex(int& nIndex) {
        if constexpr (ANY_INDEX) {
            cASSERTEXPR(nIndex == 0, "nIndex == 0", nullptr);
            nIndex = 0;
            return true;
        } else {
            return nIndex >= 0 && nIndex < COUNT;
        }
    }
};

template <auto... Members>
using gcActionLists = gcActionListsT<sizeof...(Members) == 1, Members...>;
// One child list that only index 0 addresses.
template <auto Member>
using gcActionListOnly = gcActionListsT<false, Member>;

template <class Class, class Base>
class gcExpressionT : public gcRecordT<Class, Base> {
public:
    using gcRecordT<Class, Base>::gcRecordT;

#if !defined(KG_FINAL)
    int GetNumParams() const override {
        if constexpr (HasParams()) {
            return Class::Params::GetNum(Self());
        } else {
            return Base::GetNumParams();
        }
    }
    gcExpression* GetParam(int nIndex) const override {
        if constexpr (HasParams()) {
            return Class::Params::Get(Self(), nIndex);
        } else {
            return Base::GetParam(nIndex);
        }
    }
    void SetParam(int nIndex, gcExpression* expression) override {
        if constexpr (HasParams()) {
            Class::Params::Set(Self(), nIndex, expression);
        } else {
            Base::SetParam(nIndex, expression);
        }
    }
    int GetNumActionLists() const override {
        if constexpr (HasLists()) {
            return Class::Lists::COUNT;
        } else {
            return Base::GetNumActionLists();
        }
    }
    gcExpression* GetActionList(int nIndex) const override {
        if constexpr (HasLists()) {
            return Class::Lists::Get(Self(), nIndex);
        } else {
            return Base::GetActionList(nIndex);
        }
    }
    void SetActionList(int nIndex, gcExpression* first) override {
        if constexpr (HasLists()) {
            Class::Lists::Set(Self(), nIndex, first);
        } else {
            Base::SetActionList(nIndex, first);
        }
    }
#endif

protected:
    // The running script's frame and event parameters; null outside a script.
    static gcScriptFrame* Frame() { return gcScriptContext::GetFrame(); }
    static gcEventParams* EventParams() { return gcScriptContext::GetEventParams(); }

private:
    static constexpr bool HasParams() {
        return requires { typename Class::Params; };
    }
    static constexpr bool HasLists() {
        return requires { typename Class::Lists; };
    }
    Class& Self() { return static_cast<Class&>(*this); }
    const Class& Self() const { return static_cast<const Class&>(*this); }
};

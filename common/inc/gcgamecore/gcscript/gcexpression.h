#pragma once
// The base of every script node: actions, which do something, and values, which compute a float.
// A node's operands (params) and child action lists are reached through the operations below; the
// editor text is built from the node's display flags. In the Final configuration nodes keep only
// their evaluation and links: the editor operations are absent.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctextwriter.h"

class gcExpression : public cBase {
public:
    // Display flags: "( " before the params, the closing text after them, the node's own text only,
    // function style (own text first, ", " between params), a blank before the params without 1.
    static constexpr int DF_OPEN = 0x1;
    static constexpr int DF_CLOSE = 0x2;
    static constexpr int DF_NAME_ONLY = 0x4;
    static constexpr int DF_FUNCTION = 0x8;
    static constexpr int DF_BLANK = 0x10;

    // "gcExpression", "Expression", id 106, parent cBase, not creatable.
    static cType* Type();

    explicit gcExpression(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // An empty block of version 1.
    void Write(cFile& file) const override;
#endif
    // Version 1 only.
    bool Read(cFile& file, cMemPool* pool) override;

    // The node's result; actions answer 1.0 for success and 0.0 for failure.
    virtual float Execute() = 0;
#if !defined(KG_FINAL)
    // 0 params, null for every index, and storing one does nothing.
    virtual int GetNumParams() const { return 0; }
    virtual gcExpression* GetParam(int nIndex) const;
    virtual void SetParam(int nIndex, gcExpression* expression);
    // 0 action lists; the first node of a list, null here; storing one does nothing.
    virtual int GetNumActionLists() const { return 0; }
    virtual gcExpression* GetActionList(int nIndex) const;
    virtual void SetActionList(int nIndex, gcExpression* first);
#endif
    // The next node of the list that holds this one; null, and storing does nothing, here.
    virtual gcExpression* GetNext() const { return nullptr; }
    virtual void SetNext(gcExpression*) {}
#if !defined(KG_FINAL)
    // The display flags; 0 here.
    virtual int GetFlags() const { return 0; }
    // ", " in function style for an index above 0, else "".
    virtual const char* GetParamSeparator(int nIndex) const;
    // The text the line gives an empty param slot; null (here) skips the slot.
    virtual const char* GetEmptyParamText() const { return nullptr; }
    // Appends the display name of the node's type.
    virtual void Describe(cTextWriter& text) const;
    // Appends the node's editor line: its own text and its params' lines, as the flags say.
    virtual void DescribeLine(cTextWriter& text) const;
    // Opaque black.
    virtual uint32_t GetColor() const { return 0xff000000u; }
#endif

private:
    struct Record;
};

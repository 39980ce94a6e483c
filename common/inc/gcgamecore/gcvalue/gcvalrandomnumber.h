#pragma once
// A random number from the game-state generator (saved with the game and kept in step between
// networked machines): in a range or about a centre, as a float or a whole number. Each evaluation
// draws exactly one number.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValRandomNumber : public gcExpressionT<gcValRandomNumber, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValRandomNumber";
    static constexpr const char* DISPLAY_NAME = "Random Number";
    static constexpr int TYPE_ID = 282;
    static constexpr uint32_t VERSION = 1;

    // m_nMode: between the bounds; the first bound give or take the second.
    enum eMode : uint32_t { MODE_RANGE = 1, MODE_TOLERANCE = 2 };

    explicit gcValRandomNumber(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Range: a + r (b - a), or a whole number of lo..hi ("RandIntRange requires low to be less than
    // high" when hi < lo). Tolerance: a + b s with s in (-1, 1], or a whole number of c - t..c + t
    // ("Tolerance must be greater than 0" when t < 0). Whole bounds are the bounds truncated
    // (gcValue::ToInt) and the counts are taken in 64 bits. Another mode: "Invalid random number
    // mode." and 0.0, without a draw.
    float Execute() override;
#if !defined(KG_FINAL)
    // "RandomNumber Range( a, b )", "RandomNumber Tol( a, b )", or without the mode's word.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = MODE_RANGE;
    gcValueRef m_pFirst{this};
    gcValueRef m_pSecond{this};
    bool m_bInteger = false;

    struct Record;

private:
    float RandomRange(float a, float b) const;
    float RandomTolerance(float a, float b) const;
};

struct gcValRandomNumber::Record
    : cRecord<gcValRandomNumber, gcValue, VERSION, 1, cField<&gcValRandomNumber::m_nMode>,
              cField<&gcValRandomNumber::m_bInteger>, cField<&gcValRandomNumber::m_pFirst>,
              cField<&gcValRandomNumber::m_pSecond>> {};

#pragma once
// The queries that the keyboard and mouse values share over one input record.

#include <cstdint>

class eInputButton;

// The queries below this read the input record; the record is asked for only then.
constexpr uint32_t gcINPUT_BUTTON_QUERIES = 6;

// Queries 0-5 of an input record: went down, value, went up, double press, value, held seconds;
// 0.0 for another query.
float gcReadInputButton(uint32_t query, const eInputButton& button);

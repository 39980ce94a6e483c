#pragma once
// What the script targets do with every node they read after running it: its line described into
// a bounded buffer, a copy made in the pool and visited (at least the copy itself), then deleted.

#include <cstdint>
#include <cstdlib>

#include "ccore/cmempool.h"
#include "ccore/ctextwriter.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcscript/gcexpression.h"

inline void FuzzDescribeCopyVisit(const gcExpression& node, cMemPool& pool) {
    char line[512] = "";
    cTextWriter text(line, sizeof(line));
    node.DescribeLine(text);
    auto* copy = static_cast<gcExpression*>(node.GetType()->New(&pool, nullptr));
    if (!copy) std::abort();
    copy->CopyFrom(&node);
    int visited = 0;
    copy->ForEach(
        0x200, nullptr,
        [](cBase*, cBase*, uintptr_t user) {
            ++*reinterpret_cast<int*>(user);
            return true;
        },
        reinterpret_cast<uintptr_t>(&visited), 0);
    if (visited < 1) std::abort();
    delete copy;
}

// Lobby values: gcValLobbyScoreboardInfo's column read (option 4) over one scoreboard of 100 rows and
// 64 row columns, the last column asked for, through Execute; beside a memcpy of one scoreboard
// record into a static record followed by the same column search written by hand. The value copies
// the lobby's record once an evaluation into its scratch record: the ratio is that copy's share.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "ccore/ccoretypes.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcvalue/gcvallobbyscoreboardinfo.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwnetwork.h"

namespace {

constexpr uint32_t BOARD_ID = 7;
constexpr int ROW = 57;
// Row words: the row column values start at word 8.
constexpr int ROW_VALUES = 8;

// The one full scoreboard: 64 row columns of ids 1000.., 100 rows.
nwLobbyScoreboard& Board() {
    static const std::unique_ptr<nwLobbyScoreboard> s_board = [] {
        auto board = std::make_unique<nwLobbyScoreboard>();
        board->m_nId = BOARD_ID;
        board->m_nRowColumns = nwLobbyScoreboard::MAX_COLUMNS;
        for (int k = 0; k < nwLobbyScoreboard::MAX_COLUMNS; ++k) board->m_rowColumns[k] = uint32_t(1000 + k);
        board->m_nRows = nwLobbyScoreboard::MAX_ROWS;
        for (int r = 0; r < nwLobbyScoreboard::MAX_ROWS; ++r)
            for (int k = 0; k < nwLobbyScoreboard::MAX_COLUMNS; ++k)
                board->m_rows[r].m_words[ROW_VALUES + k] = uint32_t(r * 100 + k);
        return board;
    }();
    return *s_board;
}

// A lobby that copies the scoreboard whole, as the local-network lobby does.
class bLobby : public nwILobby {
public:
    void GetScoreboardById(uint32_t id, nwLobbyScoreboard& out) override {
        if (id == BOARD_ID) std::memcpy(static_cast<void*>(&out), &Board(), sizeof(out));
    }
};

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchLobby", 0x10000, 0);
    return s_pool;
}
gcValNumber* Number(float value, cBase* owner) {
    auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&Pool(), owner));
    number->m_fValue = value;
    return number;
}

void BM_ScoreboardColumn_gcValLobbyScoreboardInfo(benchmark::State& state) {
    cCoreRegisterTypes();
    bLobby lobby;
    nwNetwork::SetLobbyForTest(&lobby);
    auto* value =
        static_cast<gcValLobbyScoreboardInfo*>(cNewObject<gcValLobbyScoreboardInfo>(&Pool(), nullptr));
    value->m_nOption = gcValLobbyScoreboardInfo::OPTION_COLUMN;
    value->m_pScoreboard.Set(Number(float(BOARD_ID), value));
    value->m_pRow.Set(Number(float(ROW), value));
    value->m_pColumn.Set(Number(float(1000 + nwLobbyScoreboard::MAX_COLUMNS - 1), value));
    const float expected = float(ROW * 100 + nwLobbyScoreboard::MAX_COLUMNS - 1);
    if (value->Execute() != expected) state.SkipWithError("the value read another column");
    for (auto _ : state) benchmark::DoNotOptimize(value->Execute());
    delete value;
    nwNetwork::SetLobbyForTest(nullptr);
}
BENCHMARK(BM_ScoreboardColumn_gcValLobbyScoreboardInfo);

void BM_ScoreboardColumn_Baseline_memcpy(benchmark::State& state) {
    static nwLobbyScoreboard s_copy;
    const nwLobbyScoreboard* source = &Board();
    int row = ROW;
    uint32_t column = uint32_t(1000 + nwLobbyScoreboard::MAX_COLUMNS - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(row);
        benchmark::DoNotOptimize(column);
        std::memcpy(static_cast<void*>(&s_copy), source, sizeof(s_copy));
        benchmark::ClobberMemory();
        float result = 0.0f;
        for (int k = 0; k < s_copy.m_nRowColumns; ++k)
            if (s_copy.m_rowColumns[k] == column) {
                result = float(int32_t(s_copy.m_rows[row].m_words[ROW_VALUES + k]));
                break;
            }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScoreboardColumn_Baseline_memcpy);

}  // namespace

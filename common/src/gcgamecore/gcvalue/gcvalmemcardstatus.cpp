/*
 * Reports the state of the save device to scripts: its status, whether the save root is present,
 * whether the device was removed or changed, its free space and its block size. Execute looks the
 * query up in a table and passes the expected status to the reader.
 */
#include "gcgamecore/gcvalue/gcvalmemcardstatus.h"

#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValMemCardStatus);

namespace {
namespace gcMemCardQueries {

float Truth(bool b) { return b ? 1.0f : 0.0f; }
// The one reader that uses its argument. The widening to 64 bits keeps a status of -1 from
// equalling an expected 4294967295.
float Status(uint32_t expected) { return Truth(int64_t(eMemCardPlatform::GetStatus()) == int64_t(expected)); }
// Takes the expected status only to fit the table's common signature, as do the readers below.
float Ready(uint32_t) { return Truth(eMemCardPlatform::IsSaveRootPresent()); }
float Removed(uint32_t) { return Truth(eMemCardPlatform::IsDeviceRemoved()); }
float FreeSpace(uint32_t) { return float(eMemCardPlatform::FreeSpace()); }
float BlockSize(uint32_t) { return float(eMemCardPlatform::GetBlockSize()); }
float Changed(uint32_t) { return Truth(eMemCardPlatform::IsDeviceChanged()); }

using Code = gcValueCode<float (*)(uint32_t)>;
// Every query is read-only and has a reader, which lets Execute test the row alone.
constexpr Code ENTRIES[] = {
    {gcValMemCardStatus::QUERY_STATUS, &Status},        {gcValMemCardStatus::QUERY_READY, &Ready},
    {gcValMemCardStatus::QUERY_REMOVED, &Removed},      {gcValMemCardStatus::QUERY_FREE_SPACE, &FreeSpace},
    {gcValMemCardStatus::QUERY_BLOCK_SIZE, &BlockSize}, {gcValMemCardStatus::QUERY_CHANGED, &Changed},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcMemCardQueries
}  // namespace

float gcValMemCardStatus::Execute() {
    const gcMemCardQueries::Code* entry = gcMemCardQueries::CODES.Find(m_nQuery);
    return entry ? entry->m_pRead(m_nExpected) : 0.0f;
}

#if !defined(KG_FINAL)
void gcValMemCardStatus::Describe(cTextWriter& text) const {
    // Only the status query has an expected value to compare with, so it gets its own text.
    text.Append(m_nQuery == QUERY_STATUS ? "MemCard.Status == [???]" : "???");
}
#endif

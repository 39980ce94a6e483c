/*
 * Gives 1 when the file system's status equals the expected one, else 0; an expectation above
 * MAX_STATUS never matches.
 */
#include "gcgamecore/gcvalue/gcvaldrivestatus.h"

#include "ccore/cfilesystem.h"

cCLASS_STARTUP(gcValDriveStatus);

float gcValDriveStatus::Execute() {
    if (m_nExpected > MAX_STATUS) return 0.0f;
    return cFileSystem::GetStatus() == static_cast<int>(m_nExpected) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValDriveStatus::Describe(cTextWriter& text) const { text.Append("DriveStatus( ) == [???]"); }
#endif

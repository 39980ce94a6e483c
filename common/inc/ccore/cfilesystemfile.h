#pragma once
// One entry of the file system's pool of open files: a file on disk, or a file inside data.pak
// read through the pack's own entry. Callers hold entries by pointer; null means no file.

#include <cstdint>

#include "ccore/cbufferedfile.h"

class cFileSystemFile {
public:
    // Free: closed, not in the pack, start, size and position 0.
    cFileSystemFile() : m_nStart(0), m_nSize(0), m_nPosition(0), m_bInPack(false) {}

    // True while the entry holds a file: in the pack, or open on disk.
    bool IsInUse() const { return m_bInPack || m_file.IsOpen(); }

    cBufferedFile m_file;  // the disk file; pack entries leave it closed
    uint32_t m_nStart;     // offset of the data in data.pak; 0 for disk files
    uint32_t m_nSize;      // size in bytes (a disk file's size at open)
    uint32_t m_nPosition;  // read position: absolute in data.pak for pack entries, from 0 on disk
    bool m_bInPack;
};

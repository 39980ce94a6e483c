#pragma once
// The one door through which the program reads and writes files. Files opened for reading are
// looked up in the pack file "data.pak" in the data root first and taken from disk otherwise;
// files opened for writing are created on disk. A pool of four entries serves all open files (the
// pack keeps one), and one file lock serialises opening, reading, writing and closing. A damaged
// pack is treated as absent. Reads are clamped to the file: they return the bytes read.

#include <cstdint>

class cFileSystemFile;
class cPackFile;
class cObject;

class cFileSystem {
public:
    static constexpr int STATUS_READY = 5;
    static constexpr int STATUS_READ_ERROR = 4;
    static constexpr int NUM_FILES = 4;

    // Drops any pack, then opens "data.pak" in the data root and loads its directory. True without a
    // pack (the failed open is logged) and with a damaged one (logged); false only when the memory
    // for the directory cannot be had.
    static bool Init();
    // Drops the pack's directory and closes data.pak.
    static void Shutdown();

    // Start-up, in this order: the four entries of the pool of files (all free), the pack record
    // (no pack) and the file lock. Each is made once; later calls do nothing.
    static void InitFiles();
    static void InitRecord();
    static void InitLock();

    // A free entry holding the file for reading: from the pack when it lies under the data root and
    // the pack holds it, else from disk; null when no entry is free or the file cannot be opened.
    static cFileSystemFile* Open(const char* path);
    // A free entry holding the file created (or truncated) on disk for writing; null for a read-only
    // file, when no entry is free or the file cannot be created.
    static cFileSystemFile* Create(const char* path);
    // Reads up to n bytes at the file's position, never past its end, and advances the position;
    // returns the bytes read (fewer after a read failure).
    static uint32_t Read(cFileSystemFile* pFile, void* pData, uint32_t n);
    // Writes n bytes at the file's position and advances it; returns the bytes written.
    static uint32_t Write(cFileSystemFile* pFile, const void* pData, uint32_t n);
    // Moves the position to offset from the file's start; any offset is accepted.
    static void Seek(cFileSystemFile* pFile, uint32_t offset);
    // The position from the file's start.
    static uint32_t GetPosition(cFileSystemFile* pFile);
    // The file's size (0 for a file being written).
    static uint32_t GetSize(cFileSystemFile* pFile);
    // Closes the file; the entry is free again.
    static void Close(cFileSystemFile* pFile);

    // STATUS_READY, or STATUS_READ_ERROR once a read failed.
    static int GetStatus();
    // Whether the file is in the pack or on disk, opening nothing: a worker thread may ask about an
    // optional file without a failed open counting as a read error.
    static bool Exists(const char* path);
    // Records a failed read for the rest of the run; any thread.
    static void SetReadError();
    // True once a read failed.
    static bool HasReadError();

    // The directory every content path starts with; empty until set (start-up makes it empty).
    static const char* GetDataRoot();
    // Keeps the first 255 characters of the directory, copied as they stand.
    static void SetDataRoot(const char* root);

    // True when the path names a file or directory whose attributes say read-only.
    static bool IsReadOnly(const char* path);
    // Not available on this platform: asserts "cFileSystem::Backup not implemented on DTW".
    static void Backup(void* unused);
    // Platform hooks, empty here: the game's state changes, the script debugger, an object's change.
    static void NotifyState(bool state);
    static void NotifyDebugger();
    static void NotifyObject(cObject* object);

    // The pack state (for inspection); its directory is loaded while a pack is open.
    static const cPackFile& GetPackFile();
};

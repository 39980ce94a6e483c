#pragma once
// The one door through which the program reads and writes files: the data root, the storage status
// and the read-error state.

class cFileSystem {
public:
    static constexpr int STATUS_READY = 5;
    static constexpr int STATUS_READ_ERROR = 4;

    // Starts the file system; true when it can serve files.
    static bool Init();
    // Stops the file system.
    static void Shutdown();

    // STATUS_READY, or STATUS_READ_ERROR once a read failed.
    static int GetStatus();
    // Records a failed read for the rest of the run; any thread.
    static void SetReadError();
    // True once a read failed.
    static bool HasReadError();

    // The directory every content path starts with; empty until set.
    static const char* GetDataRoot();
    // Keeps the first 255 characters of the directory.
    static void SetDataRoot(const char* root);
};

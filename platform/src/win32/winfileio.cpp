/*
 * Implements Windows file handles, reads, writes, sizes and attributes over POSIX descriptors.
 * CreateFileA registers a PlatFile, and the other handle calls look it up and hold a reference
 * while they work. A plain read loops on the descriptor; an overlapped read either finishes at
 * once from the file cache or is queued to one helper thread, which fills the OVERLAPPED and
 * signals its event. Both routes publish the result under PlatWaitLock, where GetOverlappedResult
 * waits for it. Atomic settings let a caller inject failures, delays and pending reads.
 */
#include "win32/winfileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "win32/windebug.h"
#include "win32/winerror.h"
#include "winclock.h"
#include "winobject.h"
#include "winpath.h"

namespace {

// Marks an OVERLAPPED as unfinished in its Internal field; a finished read stores 0 or an error
// code there.
constexpr uintptr_t STATUS_PENDING = 0x103;
constexpr DWORD DEFAULT_VERSION = 6;
constexpr int IO_SPIN_MICROSECONDS = 50;

std::atomic<DWORD> s_nVersion{DEFAULT_VERSION};
// The three failure switches are one-shot: the call that takes one clears it by exchange, so
// arming it twice before a read still fails only one.
std::atomic<bool> s_bFailNextRead{false};
std::atomic<bool> s_bFailNextCompletion{false};
std::atomic<bool> s_bFailNextWrite{false};
std::atomic<DWORD> s_nCompletionDelay{0};
std::atomic<DWORD> s_nReadCount{0};
std::atomic<bool> s_bAlwaysPending{false};

class PlatFile : public PlatObject {
public:
    PlatFile(int fd, bool writing, DWORD flags)
        : PlatObject(KIND_FILE),
          m_nFd(fd),
          m_bWriting(writing),
          m_bOverlapped((flags & FILE_FLAG_OVERLAPPED) != 0),
          m_bNoBuffering((flags & FILE_FLAG_NO_BUFFERING) != 0) {}
    // Runs when the last reference goes, which can be after the handle was closed if a queued read
    // still holds the file.
    ~PlatFile() override { close(m_nFd); }

    int m_nFd;
    bool m_bWriting;
    bool m_bOverlapped;
    bool m_bNoBuffering;
};

// One overlapped read waiting for the helper thread.
struct ReadJob {
    std::shared_ptr<PlatFile> file;  // keeps the descriptor open while the read runs
    PlatObjectRef event;
    OVERLAPPED* overlapped;
    void* buffer;
    DWORD count;
    off_t offset;
    bool fail;
    std::chrono::steady_clock::time_point due;
};

// The helper thread that completes overlapped reads in the order they were started.
class ReadCompleter {
public:
    void Queue(ReadJob job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread starts with the first queued read, so a program whose reads all finish at
        // once never has one.
        if (!m_bStarted) {
            std::thread([this] { Run(); }).detach();
            m_bStarted = true;
        }
        m_jobs.push_back(std::move(job));
        PlatCountPendingWork(1);
        // Raised after the push, while the mutex is held; the spinning helper polls this counter
        // without the lock.
        m_nQueued.fetch_add(1, std::memory_order_release);
        // The flag is read under the mutex, so the helper has either announced its sleep or will
        // still find the job before waiting. Skipping the notify saves work while it spins.
        if (m_bSleeping) m_condition.notify_one();
    }

private:
    void Run() {
        for (;;) {
            // A sequential reader starts its next read soon after the last one completed.
            PlatSpinWhile([this] { return m_nQueued.load(std::memory_order_acquire) == 0; },
                          IO_SPIN_MICROSECONDS);
            ReadJob job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_bSleeping = true;
                // The counter only ends the spin; this check of the queue under the lock decides.
                // If a job is already there, wait returns without sleeping.
                m_condition.wait(lock, [this] { return !m_jobs.empty(); });
                m_bSleeping = false;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_nQueued.fetch_sub(1, std::memory_order_relaxed);
            }
            // Jobs run strictly in turn, so a delayed one also holds up those queued behind it. A
            // due time already past doesn't wait.
            std::this_thread::sleep_until(job.due);
            Complete(job);
            PlatCountPendingWork(-1);
        }
    }

    static void Complete(ReadJob& job) {
        size_t done = 0;
        uintptr_t status = 0;
        while (!job.fail && done < job.count) {
            // pread takes an explicit offset and leaves the file position alone. The loop goes on
            // after a short read until count is reached, the file ends or an error occurs.
            ssize_t n = pread(job.file->m_nFd, static_cast<char*>(job.buffer) + done, job.count - done,
                              job.offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                status = n < 0 ? ERROR_READ_FAULT : 0;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (job.fail) status = ERROR_READ_FAULT;
        // Reading 64 bytes at offset 60 of a 100-byte file succeeds with 40; at offset 100 nothing
        // is read and the status is ERROR_HANDLE_EOF.
        if (status == 0 && done == 0) status = ERROR_HANDLE_EOF;
        {
            // Status, byte count and event change together under the wait lock, so a waiter that
            // sees the status also sees its count. The OVERLAPPED isn't touched after the lock is
            // released, as its owner may then reuse it.
            std::lock_guard<std::mutex> lock(PlatWaitLock());
            job.overlapped->Internal = status;
            // After a read fault the count is 0, even if some bytes had already reached the
            // buffer.
            job.overlapped->InternalHigh = status == ERROR_READ_FAULT ? 0 : done;
            PlatSignalLocked(*job.event);
        }
        PlatWaitCondition().notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<ReadJob> m_jobs;
    std::atomic<int> m_nQueued{0};
    bool m_bStarted = false;
    bool m_bSleeping = false;  // under m_mutex
};

// Never destroyed: its thread outlives static destruction.
ReadCompleter& GetCompleter() {
    static ReadCompleter* s_pCompleter = new ReadCompleter;
    return *s_pCompleter;
}

BOOL FailIo(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A misuse the system would refuse: logged like an unsupported argument, ERROR_INVALID_PARAMETER.
BOOL Refuse(const char* function, const char* what) {
    std::string line = std::string("[platform] ") + function + ": " + what + "\n";
    OutputDebugStringA(line.c_str());
    // The error is set after the log call, so that logging can't overwrite it.
    return FailIo(ERROR_INVALID_PARAMETER);
}

// Returns a shared reference, so a CloseHandle on another thread can't close the descriptor in the
// middle of a call.
std::shared_ptr<PlatFile> FindFile(HANDLE handle) {
    std::shared_ptr<PlatFile> file = PlatFindObject<PlatFile>(handle, PlatObject::KIND_FILE);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

bool Supported(DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
               DWORD flags, HANDLE templateFile) {
    // Just two ways to open are accepted: reading an existing file, or writing one that is created
    // or emptied.
    bool reading = access == GENERIC_READ && disposition == OPEN_EXISTING;
    bool writing = access == GENERIC_WRITE && disposition == CREATE_ALWAYS;
    DWORD known = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING;
    return (reading || writing) && (shareMode & ~FILE_SHARE_READ) == 0 && !attributes && !templateFile &&
           (flags & ~known) == 0;
}

int OpenDescriptor(const std::string& host, bool writing) {
    struct stat st;
    // A failed stat is not reported here; open is still tried, and its errno tells the caller why
    // it failed.
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = EACCES;  // directories and devices are not files here
        return -1;
    }
    if (writing && exists && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;  // read-only, even for a privileged user
        return -1;
    }
    int fd;
    do {
        // O_TRUNC empties an existing file, as CREATE_ALWAYS requires, and O_CLOEXEC keeps the
        // descriptor from programs started with exec.
        fd = writing ? open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                     : open(host.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

BOOL ReadPlain(PlatFile& file, LPVOID buffer, DWORD count, DWORD* read) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(file.m_nFd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailIo(ERROR_READ_FAULT);
        // The end of the file is not an error: the call returns TRUE with the bytes read so far,
        // possibly 0.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (read) *read = static_cast<DWORD>(done);
    return TRUE;
}

// Completes the read at once when all its bytes are already in memory (the system's file cache), as
// the system does for cached data: TRUE, the event signalled. False leaves the read to the helper.
bool CompleteFromMemory(PlatFile& file, LPVOID buffer, DWORD count, off_t offset, OVERLAPPED* overlapped,
                        PlatObject& event) {
    iovec part{buffer, count};
    // RWF_NOWAIT makes the call return instead of waiting for the disk. An error, such as a file
    // system that lacks the flag, also falls back to the helper.
    ssize_t n = preadv2(file.m_nFd, &part, 1, offset, RWF_NOWAIT);
    if (n <= 0) return false;  // not in memory, or at the end: the helper tells
    struct stat st;
    // A short result is final only at the end of the file. In a 10000-byte file, 4096 bytes asked
    // at 8192 may give 1808, which reaches the end; with 1000, the rest isn't cached and the
    // helper reads the whole range again.
    if (static_cast<DWORD>(n) < count && (fstat(file.m_nFd, &st) != 0 || offset + n < st.st_size))
        return false;
    {
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        overlapped->Internal = 0;
        overlapped->InternalHigh = static_cast<uintptr_t>(n);
        PlatSignalLocked(event);
    }
    PlatWaitCondition().notify_all();
    SetLastError(ERROR_SUCCESS);
    return true;
}

BOOL ReadOverlapped(const std::shared_ptr<PlatFile>& file, LPVOID buffer, DWORD count,
                    OVERLAPPED* overlapped) {
    PlatObjectRef event = PlatFindObject(overlapped->hEvent);
    if (!event || event->Kind() != PlatObject::KIND_EVENT) {
        PlatUnsupported("ReadFile", "an overlapped read without an event");
        return FALSE;
    }
    {
        // Must come before the read starts: resetting later could wipe out a completion that the
        // helper has already published.
        std::lock_guard<std::mutex> lock(PlatWaitLock());
        overlapped->Internal = STATUS_PENDING;
        overlapped->InternalHigh = 0;
        event->m_bSignalled = false;
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // OffsetHigh 1 and Offset 16 give 4294967312.
    off_t offset =
        static_cast<off_t>(static_cast<uint64_t>(overlapped->OffsetHigh) << 32 | overlapped->Offset);
    bool fail = s_bFailNextCompletion.exchange(false);
    DWORD delay = s_nCompletionDelay.load();
    // An injected failure, a delay or forced pending skips the shortcut, so the result arrives
    // later through the event.
    if (!fail && delay == 0 && !s_bAlwaysPending.load() &&
        CompleteFromMemory(*file, buffer, count, offset, overlapped, *event))
        return TRUE;
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
    GetCompleter().Queue({file, std::move(event), overlapped, buffer, count, offset, fail, due});
    // FALSE with ERROR_IO_PENDING means that the read was started, not that it failed.
    return FailIo(ERROR_IO_PENDING);
}

bool Aligned(uint64_t value) { return value % PLAT_SECTOR_SIZE == 0; }

// Works on the result of stat, so a link shows the attributes of its target, whereas Describe in
// the search code reports the link itself.
DWORD Attributes(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!Supported(access, shareMode, attributes, disposition, flags, templateFile)) {
        PlatUnsupported("CreateFileA", "this combination of access, sharing, disposition and flags");
        return INVALID_HANDLE_VALUE;
    }
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool writing = access == GENERIC_WRITE;
    int fd = OpenDescriptor(PlatHostPath(name), writing);
    if (fd < 0) {
        SetLastError(PlatErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // FILE_FLAG_NO_BUFFERING is kept in the object but not passed to open; it makes ReadFile
    // insist on alignment.
    return PlatRegisterObject(std::make_shared<PlatFile>(fd, writing, flags));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped) {
    // Counts each call, including those refused below.
    s_nReadCount.fetch_add(1);
    if (read) *read = 0;
    std::shared_ptr<PlatFile> file = FindFile(handle);
    if (!file) return FALSE;
    if (file->m_bWriting) return FailIo(ERROR_ACCESS_DENIED);
    if (!buffer && count) return FailIo(ERROR_INVALID_PARAMETER);
    if (file->m_bOverlapped != (overlapped != nullptr))
        return Refuse("ReadFile", "an OVERLAPPED is needed exactly for files opened overlapped");
    // The file position is asked for only when the alignment check needs it: a system call each.
    uint64_t offset = overlapped ? (static_cast<uint64_t>(overlapped->OffsetHigh) << 32 | overlapped->Offset)
                      : file->m_bNoBuffering ? static_cast<uint64_t>(lseek(file->m_nFd, 0, SEEK_CUR))
                                             : 0;
    if (file->m_bNoBuffering &&
        !(Aligned(offset) && Aligned(count) && Aligned(reinterpret_cast<uintptr_t>(buffer))))
        return Refuse("ReadFile", "an unbuffered read needs sector-aligned offset, length and buffer");
    // Taken only after the checks above, so a refused call leaves the injected failure armed for
    // the next valid one.
    if (s_bFailNextRead.exchange(false)) return FailIo(ERROR_READ_FAULT);
    return overlapped ? ReadOverlapped(file, buffer, count, overlapped)
                      : ReadPlain(*file, buffer, count, read);
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped) {
    if (written) *written = 0;
    if (overlapped) {
        PlatUnsupported("WriteFile", "overlapped writes");
        return FALSE;
    }
    std::shared_ptr<PlatFile> file = FindFile(handle);
    if (!file) return FALSE;
    if (!file->m_bWriting) return FailIo(ERROR_ACCESS_DENIED);
    if (!buffer && count) return FailIo(ERROR_INVALID_PARAMETER);
    if (s_bFailNextWrite.exchange(false)) return FailIo(ERROR_WRITE_FAULT);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file->m_nFd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // Stopping at 0 as well as on an error keeps the loop from spinning without progress.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The bytes that did get written are reported even when the call then fails.
    if (written) *written = static_cast<DWORD>(done);
    return done == count ? TRUE : FailIo(ERROR_WRITE_FAULT);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    if (method != FILE_BEGIN || (distanceHigh && *distanceHigh != 0)) {
        PlatUnsupported("SetFilePointer", "moves other than FILE_BEGIN within the first 2 GB");
        return INVALID_SET_FILE_POINTER;
    }
    std::shared_ptr<PlatFile> file = FindFile(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    if (distance < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The distance is a non-negative 32-bit LONG, so a valid result can't equal
    // INVALID_SET_FILE_POINTER. Overlapped reads ignore this position.
    off_t at = lseek(file->m_nFd, static_cast<off_t>(distance), SEEK_SET);
    if (at < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    std::shared_ptr<PlatFile> file = FindFile(handle);
    struct stat st;
    if (!file || fstat(file->m_nFd, &st) != 0) {
        // FindFile has already set the error for an unknown handle; this covers a failing fstat.
        if (file) SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);  // a size whose low part is INVALID_FILE_SIZE is told by the error
    return static_cast<DWORD>(size);
}

BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    if (!FindFile(handle)) return FALSE;
    if (!overlapped || !transferred) return FailIo(ERROR_INVALID_PARAMETER);
    std::unique_lock<std::mutex> lock(PlatWaitLock());
    if (overlapped->Internal == STATUS_PENDING && !wait) return FailIo(ERROR_IO_INCOMPLETE);
    // Returns at once if the read is already done. It waits on the status field rather than the
    // event, so the event's state is left as it is.
    PlatWaitCondition().wait(lock, [&] { return overlapped->Internal != STATUS_PENDING; });
    *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    DWORD status = static_cast<DWORD>(overlapped->Internal);
    return status == 0 ? TRUE : FailIo(status);
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    // A name that is there as written needs no case-insensitive look-up: one status call.
    const std::string exact = PlatSlashPath(path);
    if (path && !exact.empty() && stat(exact.c_str(), &st) == 0) return Attributes(st);
    if (!path || stat(PlatHostPath(path).c_str(), &st) != 0) {
        SetLastError(path ? PlatErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return Attributes(st);
}

DWORD GetVersion() { return s_nVersion.load(); }

void PlatSetVersion(DWORD version) { s_nVersion.store(version); }

void PlatFailNextRead() { s_bFailNextRead.store(true); }

void PlatFailNextReadCompletion() { s_bFailNextCompletion.store(true); }

void PlatFailNextWrite() { s_bFailNextWrite.store(true); }

// Stays in force until set back to 0, and also turns off completion from memory.
void PlatDelayReadCompletion(DWORD milliseconds) { s_nCompletionDelay.store(milliseconds); }

void PlatSetOverlappedReadsPending(BOOL always) { s_bAlwaysPending.store(always != FALSE); }

DWORD PlatGetReadCount() { return s_nReadCount.load(); }

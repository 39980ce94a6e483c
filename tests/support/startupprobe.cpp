// A program started as kelgrin is (the C runtime's main runs the program's start-up table, then
// WinMain), whose WinMain tells what start-up left behind ("state") or uses the objects that are
// first used after start-up and returns, so that exit destroys everything ("exit <folder>"). Every
// line goes straight to standard output, unbuffered, so that lines written during exit keep their
// place among the log's lines on standard error.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "ccore/cbufferedfile.h"
#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cexittrace.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "ccore/cpackfile.h"
#include "ccore/cprofilegroupholder.h"
#include "ccore/cprofilescope.h"
#include "ccore/cregistrykey.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstartup.h"
#include "ccore/cthread.h"
#include "ccore/ctype.h"
#include "cpackwriter.h"
#include "programstartup.h"
#include "support/typetablecheck.h"
#include "win32/winentry.h"
#include "win32/winmodule.h"
#include "win32/wintime.h"

namespace {

void Say(const char* format, ...) {
    char line[4096];  // the registered-type line grows with every class
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof(line) - 1, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof(line)) - 2) n = sizeof(line) - 2;
    line[n++] = '\n';
    ssize_t written = write(1, line, static_cast<size_t>(n));
    (void)written;
}

// Built by the C++ runtime before main, so destroyed after everything that start-up built: its
// frees come after the Global pool and the pool-list lock are gone, as late deletes of the runtime
// do; the registered object it deletes unregisters after the handle-table lock is gone; and it
// looks at the type table last of all.
struct cBeforeStartup {
    cBeforeStartup() : m_pMemory(cMemNew(64)), m_pArray(new char[32]) {}
    ~cBeforeStartup() {
        cMemFree(m_pMemory);
        delete[] m_pArray;
        delete m_pObject;
        Say("late frees done");
        const cType* base = cType::Get(1);
        Say("type table %s",
            base && cCompareTypeRecord(*cFindTypeRow(1), base).empty() ? "intact" : "damaged");
    }
    void* m_pMemory;
    char* m_pArray;
    cObject* m_pObject = nullptr;
};
cBeforeStartup s_beforeStartup;

void SayNote(const char* what, const char* name) {
    Say("exit %s%s%s", what, name ? " " : "", name ? name : "");
}

bool GlobalPoolInRing() {
    cMemPool* first = cMemPool::GetFirst();
    for (cMemPool* pool = first; pool; pool = pool->GetNext() == first ? nullptr : pool->GetNext())
        if (std::strcmp(pool->GetName(), "Global") == 0) return true;
    return false;
}

std::string Ids(const std::set<int>& ids) {
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

void SayTypes() {
    cTypeScan scan = cScanTypes();
    std::set<int> registered;
    int mismatches = 0, unlinked = 0;
    for (const cType* type : scan.m_registered) {
        registered.insert(type->GetTypeId());
        const cTypeTableRow* row = cFindTypeRow(type->GetTypeId());
        if (!row || !cCompareTypeRecord(*row, type).empty()) ++mismatches;
        if (!cIsInParentsRing(type)) ++unlinked;
    }
    Say("registered %s", Ids(registered).c_str());
    Say("type mismatches %d, outside their parent's ring %d, empty slots without the message %d", mismatches,
        unlinked, static_cast<int>(scan.m_badEmptySlots.size()));
    std::set<int> listed;
    int count = 0;
    const cTypeAccessor* list = cCoreTypeAccessors(count);
    for (int i = 0; i < count; ++i) listed.insert(list[i]()->GetTypeId());
    Say("core type list %s", Ids(listed).c_str());
}

// How many of the file system's entries are free: files opened until one fails, then closed.
int FreeFileEntries() {
    char self[260];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof(self));
    if (length == 0 || length >= sizeof(self)) return -1;
    cFileSystemFile* files[cFileSystem::NUM_FILES + 1] = {};
    int opened = 0;
    while (opened <= cFileSystem::NUM_FILES && (files[opened] = cFileSystem::Open(self))) ++opened;
    for (int i = 0; i < opened; ++i) cFileSystem::Close(files[i]);
    return opened;
}

void SayState() {
    int count = 0;
    const cStartupList* modules = GetProgramStartup(count);
    for (int i = 0; i < count; ++i) Say("module %s %d", modules[i].m_sModule, modules[i].m_nCount);
    Say("global pool %s", GlobalPoolInRing() ? "yes" : "no");
    bool workerPrimary = true;
    std::thread([&] { workerPrimary = cThread::InPrimary(); }).join();
    Say("primary %s, worker %s, id %s", cThread::InPrimary() ? "yes" : "no", workerPrimary ? "yes" : "no",
        cThread::GetPrimaryThreadId() == cThread::GetCurrentThreadId() ? "same" : "other");
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    bool scale = cCore::GetSecondsPerTick() == 1.0 / static_cast<double>(frequency.QuadPart);
    bool start = cCore::GetTimerStart() > 0 && cCore::GetTimerStart() <= static_cast<uint64_t>(now.QuadPart);
    Say("timer scale %s, start %s", scale ? "set" : "unset", start ? "set" : "unset");
    Say("overlapped %s", cBufferedFile::IsOverlappedMode() == ((GetVersion() & 0xFFu) > 4) ? "set" : "unset");
    Say("free files %d", FreeFileEntries());
    Say("data root [%s]", cFileSystem::GetDataRoot());
    Say("registry path [%s]", cRegistryKey::GetCompanyProduct());
    Say("build id %u", cCore::GetBuildId());
    SayTypes();
}

void ProfiledSite() {
    static cProfileGroupHolder s_group("ProbeSite");
    cProfileScope scope(s_group.Get(), nullptr);
}

// Uses the objects that are made at their first use after start-up, then lets exit run.
bool UseLateObjects(const char* folder) {
    cExitTraceSetSink(&SayNote);
    cLogInfo("probe: objects first used after start-up");
    { cScopedLock lock(&cManager::GetLock()); }
    s_beforeStartup.m_pObject = new cObject;
    s_beforeStartup.m_pObject->SetGUID(cGUID(1, 2));
    if (!cManager::Add(s_beforeStartup.m_pObject)) return false;
    cPackWriter pack;
    std::string root = folder;
    if (!pack.AddFile("Probe/file.bin", {1, 2, 3}) || !pack.WriteFile(root + "/data.pak")) return false;
    cFileSystem::SetDataRoot(folder);
    if (!cFileSystem::Init() || !cFileSystem::GetPackFile().IsLoaded()) return false;  // leaves the pack open
    ProfiledSite();
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (std::strcmp(commandLine, "state") == 0) {
        SayState();
        return 0;
    }
    if (std::strncmp(commandLine, "exit ", 5) == 0) return UseLateObjects(commandLine + 5) ? 0 : 2;
    Say("usage: state | exit <folder>");
    return 1;
}

/*
 * Runs start-up routines in a fixed order and supplies the core library's own list. The small
 * wrappers turn getters into plain routines by dropping their results, so they fit the same table
 * as the type registrations. A list is walked front to back, then its sub-lists in turn, each with
 * its own routines first.
 */
#include "ccore/cstartup.h"

#include "ccore/cbase.h"
#include "ccore/cbufferedfile.h"
#include "ccore/ccommand.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfactory.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/clanguagesubscriber.h"
#include "ccore/clistsubscriber.h"
#include "ccore/cmempool.h"
#include "ccore/cnamed.h"
#include "ccore/cobject.h"
#include "ccore/cprofiler.h"
#include "ccore/crandom.h"
#include "ccore/cregistrykey.h"
#include "ccore/ctaskpool.h"
#include "ccore/cthread.h"
#include "ccore/ctype.h"

namespace {

void BuildId() { cCore::GetBuildId(); }
void DataRoot() { cFileSystem::GetDataRoot(); }
void GlobalPool() { cMemPool::GetGlobal(); }
void TaskPool() { cTaskPool::GetGlobal(); }
void PrimaryThread() { cThread::InPrimary(); }
void PrimaryThreadId() { cThread::GetPrimaryThreadId(); }
void Timer() {
    // A tick length other than zero means the timer is already set up, so it is left alone.
    if (cCore::GetSecondsPerTick() == 0.0) cCore::InitTimer();
}
// Builds the default company and product text now instead of at the first registry key.
void RegistryPath() { cRegistryKey::GetCompanyProduct(); }

// The order is binding: the first registration sets up the type table and the table's own routine
// keeps it; the Global pool makes the pool-list lock before itself; the file system's objects come
// in the order that its exit needs.
constexpr cStartupFunc CORE_ROUTINES[] = {
    &cStartupType<&cBase::Type>,
    &cType::InitTable,
    &BuildId,
    &cCommand::InitRegistry,
    &cRandInitSeeds,
    &cStartupType<&cConfigBase::Type>,
    &cStartupType<&cFactory::Type>,
    &DataRoot,
    &cStartupType<&cGroup::Type>,
    &cStartupType<&cLanguageSubscriber::Type>,
    &cStartupType<&cListSubscriber::Type>,
    &GlobalPool,
    &cStartupType<&cNamed::Type>,
    &cStartupType<&cObject::Type>,
    &cProfiler::InitRecord,
    &TaskPool,
    &PrimaryThread,
    &PrimaryThreadId,
    &cBufferedFile::InitOverlappedMode,
    &Timer,
    &cFileSystem::InitFiles,
    &cFileSystem::InitRecord,
    &cFileSystem::InitLock,
    &RegistryPath,
};

// The count comes from the array itself, so a routine added to the table is run without further
// change.
constexpr cStartupList CORE_LIST = {"core", CORE_ROUTINES, sizeof(CORE_ROUTINES) / sizeof(CORE_ROUTINES[0])};

}  // namespace

// Null routines and null sub-lists are skipped. A list must not reach itself through its
// sub-lists, or the recursion would not end.
void cStartup::Run(const cStartupList& list) {
    for (int i = 0; i < list.m_nCount; ++i)
        if (cStartupFunc routine = list.m_pRoutines[i]) routine();
    for (int i = 0; i < list.m_nSubLists; ++i)
        if (const cStartupList* subList = list.m_pSubLists[i]) Run(*subList);
}

void cStartup::Run(const cStartupList* lists, int count) {
    for (int i = 0; i < count; ++i) Run(lists[i]);
}

const cStartupList& cStartup::GetCoreList() { return CORE_LIST; }

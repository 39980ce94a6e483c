#include "ccore/cfilesystem.h"

#include <atomic>

#include "ccore/cfixedstring.h"

namespace {

cFixedString s_dataRoot;
std::atomic<bool> s_bReadError{false};

}  // namespace

bool cFileSystem::Init() {
    // TODO(file system): open "data.pak" in the data root and load its directory; fails only when
    // the memory for the directory cannot be had.
    return true;
}

void cFileSystem::Shutdown() {
    // TODO(file system): drop the pack state and close the pool's files.
}

int cFileSystem::GetStatus() { return s_bReadError.load() ? STATUS_READ_ERROR : STATUS_READY; }

void cFileSystem::SetReadError() { s_bReadError.store(true); }

bool cFileSystem::HasReadError() { return s_bReadError.load(); }

const char* cFileSystem::GetDataRoot() { return s_dataRoot.c_str(); }

void cFileSystem::SetDataRoot(const char* root) {
    cStrCopyN(s_dataRoot.GetBuffer(), root, cFixedString::cFIXEDSTRING_SIZE);
}

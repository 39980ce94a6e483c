#pragma once
// The scratch folder of a fuzz target: made once per process in the temporary folder as
// kg_fuzz_<target>_XXXXXX and removed, with everything in it, when the process exits. It needs
// nothing of the engine, so that the platform interfaces' targets use it too.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kgfuzz {

inline std::string& ScratchFolder() {
    static std::string s_folder;
    return s_folder;
}

inline void RemoveScratchFolder() {
    if (ScratchFolder().empty()) return;
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
    ScratchFolder().clear();
}

}  // namespace kgfuzz

// The target's folder (without a trailing slash), made on the first call; removed at exit.
inline const std::string& FuzzScratchDir(const char* target) {
    if (kgfuzz::ScratchFolder().empty()) {
        std::error_code error;
        std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error) temp = "/tmp";
        std::string pattern = (temp / (std::string("kg_fuzz_") + target + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data())) abort();
        kgfuzz::ScratchFolder() = pattern;
        atexit(&kgfuzz::RemoveScratchFolder);
    }
    return kgfuzz::ScratchFolder();
}

// A file name in the target's scratch folder.
inline std::string FuzzScratchPath(const char* target, const char* file = "input.obj") {
    return FuzzScratchDir(target) + "/" + file;
}

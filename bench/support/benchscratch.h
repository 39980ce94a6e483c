// A benchmark's scratch folder: its own under the temporary folder, so that runs side by side never
// share a file, and removed with everything in it when the program ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class cBenchScratch {
public:
    // Makes /tmp/kg_bench_<name>_XXXXXX; a program that cannot make it ends with a message.
    explicit cBenchScratch(const char* name) {
        std::string pattern = "/tmp/kg_bench_" + std::string(name) + "_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "bench: cannot make a scratch folder %s\n", pattern.c_str());
            std::exit(1);
        }
        m_path = pattern;
    }
    ~cBenchScratch() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    cBenchScratch(const cBenchScratch&) = delete;
    cBenchScratch& operator=(const cBenchScratch&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a file in the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

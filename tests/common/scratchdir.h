#pragma once
// Test helper: a fresh folder under /tmp, removed with everything in it at the end of the scope.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class cScratchDir {
public:
    cScratchDir() {
        char folder[] = "/tmp/kg_test_XXXXXX";
        m_path = mkdtemp(folder) ? folder : "";
    }
    ~cScratchDir() {
        if (!m_path.empty())
            std::system(("chmod -R u+w '" + m_path + "' && rm -rf '" + m_path + "'").c_str());
    }
    cScratchDir(const cScratchDir&) = delete;
    cScratchDir& operator=(const cScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes the bytes to name (folders on the way must exist); returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string path = *this / name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // Makes the folder name inside.
    std::string MakeDir(const std::string& name) const {
        std::string path = *this / name;
        mkdir(path.c_str(), 0777);
        return path;
    }

private:
    std::string m_path;
};

#pragma once
// Test helper: a fresh folder under /tmp, removed with everything in it at the end of the scope.
// A test that leaves one behind (a child that ends without unwinding, say) fails.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class cScratchDir {
public:
    cScratchDir() {
        std::string pattern = Prefix() + (InDyingChild() ? DYING_MARK : "") + "XXXXXX";
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        m_path = mkdtemp(folder.data()) ? folder.data() : "";
        if (m_path.empty()) return;
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().paths.insert(m_path);
    }
    ~cScratchDir() {
        if (m_path.empty()) return;
        Remove(m_path);
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().paths.erase(m_path);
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

    // Removes every folder this process still holds: for a child about to end without unwinding.
    static void RemoveAllLive() {
        std::lock_guard<std::mutex> lock(Live().mutex);
        for (const std::string& path : Live().paths) Remove(path);
        Live().paths.clear();
    }

    // Marks a child that ends through cRunInOwnProcess, which removes its folders, for its lifetime
    // (children inherit it).
    class cOwnProcessChild {
    public:
        cOwnProcessChild() { setenv(OWN_PROCESS, "1", 1); }
        ~cOwnProcessChild() { unsetenv(OWN_PROCESS); }
    };

    // The folders made by this test program and the children it started that no scratch folder of
    // this process holds any longer: left behind. Each is removed, and each fails the running test,
    // except those of a death test's child, which ends where nothing can remove them.
    static void FailLeftBehind() {
        for (const std::string& path : TakeLeftBehind())
            if (path.compare(0, Prefix().size() + DYING_MARK.size(), Prefix() + DYING_MARK) != 0)
                ADD_FAILURE() << "The test left its scratch folder " << path << " behind";
    }
    static std::vector<std::string> TakeLeftBehind() {
        std::vector<std::string> left;
        const std::string prefix = Prefix();
        const size_t slash = prefix.rfind('/');
        const std::string parent = prefix.substr(0, slash), stem = prefix.substr(slash + 1);
        std::lock_guard<std::mutex> lock(Live().mutex);
        if (DIR* dir = opendir(parent.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string path = parent + "/" + entry->d_name;
                if (std::string(entry->d_name).compare(0, stem.size(), stem) == 0 &&
                    !Live().paths.count(path) && MadeSinceStart(path))
                    left.push_back(path);
            }
            closedir(dir);
        }
        for (const std::string& path : left) Remove(path);
        return left;
    }

private:
    std::string m_path;

    struct LiveSet {
        std::mutex mutex;
        std::set<std::string> paths;
    };
    static LiveSet& Live() {
        static LiveSet* live = new LiveSet;  // never destroyed: static folders end after it otherwise
        return *live;
    }
    // The test program that started first names the folders of its whole family of processes, so
    // that it can tell the ones its children leave from those of programs running beside it.
    static const std::string& Prefix() {
        static const std::string prefix = [] {
            const char* owner = std::getenv("KG_TEST_SCRATCH_OWNER");
            if (!owner || !*owner) {
                setenv("KG_TEST_SCRATCH_OWNER", std::to_string(getpid()).c_str(), 1);
                owner = std::getenv("KG_TEST_SCRATCH_OWNER");
            }
            return "/tmp/kg_test_" + std::string(owner) + "_";
        }();
        return prefix;
    }
    static constexpr const char* OWN_PROCESS = "KG_TEST_OWN_PROCESS";
    static inline const std::string DYING_MARK = "death_";
    // A death test's child that does not end through cRunInOwnProcess: it dies on purpose, often
    // at once (a fatal error), and cannot take its folders with it.
    static bool InDyingChild() {
        return !GTEST_FLAG_GET(internal_run_death_test).empty() && !std::getenv(OWN_PROCESS);
    }
    static bool IsOwner() {
        const char* owner = std::getenv("KG_TEST_SCRATCH_OWNER");
        return owner && std::to_string(getpid()) == owner;
    }
    // Process ids are reused: a folder that an earlier program of the same id left before this
    // one started is not this family's (a folder's time moves with what is made in it). A second of slack
    // covers the file system's coarse clock.
    static const timespec& Started() {
        static const timespec started = [] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            now.tv_sec -= 1;
            return now;
        }();
        return started;
    }
    static bool MadeSinceStart(const std::string& path) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) return false;
        const timespec& started = Started();
        return info.st_mtim.tv_sec > started.tv_sec ||
               (info.st_mtim.tv_sec == started.tv_sec && info.st_mtim.tv_nsec >= started.tv_nsec);
    }
    static void Remove(const std::string& path) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) return;
        std::system(("chmod -R u+w '" + path + "' && rm -rf '" + path + "'").c_str());
    }

    // Checks after each test in the owning program; the program's first use installs it.
    class cLeftBehindCheck : public ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { FailLeftBehind(); }
    };
    // A child that ends through exit (a death test's fatal path) takes its folders with it.
    static inline const bool s_bCheckInstalled = [] {
        Started();
        Prefix();
        if (IsOwner())
            ::testing::UnitTest::GetInstance()->listeners().Append(new cLeftBehindCheck);
        else
            std::atexit(RemoveAllLive);
        return true;
    }();
};

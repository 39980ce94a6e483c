// The benchmark programs' main: Google Benchmark's own flags and output, with each benchmark's
// reports checked (see benchwatch.h).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchwatch.h"
#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "win32/windebug.h"

namespace {

// Report lines shown for each benchmark before the rest are only counted.
constexpr uint64_t SHOWN_REPORTS = 20;

std::atomic<uint64_t> s_nReports{0};
std::atomic<uint64_t> s_nAsserts{0};
std::atomic<uint64_t> s_nShown{0};  // report lines shown for the current benchmark

// Where the current thread is inside a log line: the log's output writes its prefix, the text and
// the line break as three pieces.
enum eLine { LINE_NONE, LINE_NEUTRAL, LINE_REPORT };
thread_local eLine t_line = LINE_NONE;
thread_local bool t_bShow = true;

void NewReport() {
    ++s_nReports;
    t_bShow = ++s_nShown <= SHOWN_REPORTS;
}

// Whether the piece is part of a report (a warning, an error or a platform layer's complaint).
bool IsReport(const char* text) {
    if (std::strcmp(text, "\n") == 0) {
        bool report = t_line == LINE_REPORT;
        t_line = LINE_NONE;
        return report;
    }
    if (t_line != LINE_NONE) return t_line == LINE_REPORT;
    if (std::strcmp(text, "[Info   ] ") == 0 || text[0] == 0) {
        t_line = LINE_NEUTRAL;
        return false;
    }
    if (std::strcmp(text, "[Warning] ") == 0 || std::strcmp(text, "[Error]   ") == 0) t_line = LINE_REPORT;
    // Anything else written outside a log line is a platform layer's refusal or failure.
    NewReport();
    return true;
}

void Sink(const char* text) {
    if (!IsReport(text) || t_bShow) std::fputs(text, stderr);
}

void AssertHook(const char*, const char*, const char*, int) { ++s_nAsserts; }

// Counts taken at the last report, and the failure text of the current batch of runs.
struct cVerdict {
    uint64_t nReports = 0;
    uint64_t nAsserts = 0;
    std::string text;
    bool bFailed = false;

    void Take() {
        uint64_t reports = s_nReports.load(), asserts = s_nAsserts.load();
        text.clear();
        if (reports != nReports || asserts != nAsserts)
            text = "logged " + std::to_string(reports - nReports) + " warnings, errors or refusals and " +
                   std::to_string(asserts - nAsserts) + " assertions while running";
        nReports = reports;
        nAsserts = asserts;
        s_nShown = 0;
        bFailed = bFailed || !text.empty();
    }
};

// Passes everything to the reporter it wraps, marking runs that logged as failed. The display
// reporter takes the counts; the file reporter, called after it, repeats its verdict.
class cCheckingReporter final : public benchmark::BenchmarkReporter {
public:
    cCheckingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, cVerdict* verdict, bool takes)
        : m_pInner(std::move(inner)), m_pVerdict(verdict), m_bTakes(takes) {}

    bool ReportContext(const Context& context) override {
        m_pInner->SetOutputStream(&GetOutputStream());
        m_pInner->SetErrorStream(&GetErrorStream());
        if (m_bTakes) m_pVerdict->Take();  // start-up logs before the first benchmark are not counted
        return m_pInner->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& report) override {
        if (m_bTakes) m_pVerdict->Take();
        if (m_pVerdict->text.empty()) return m_pInner->ReportRuns(report);
        std::vector<Run> marked = report;
        for (Run& run : marked) {
            run.error_occurred = true;
            run.error_message = m_pVerdict->text;
        }
        m_pInner->ReportRuns(marked);
    }
    void Finalize() override { m_pInner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_pInner;
    cVerdict* m_pVerdict;
    bool m_bTakes;
};

// The value of --name=value or --name value among the arguments, or the fallback.
std::string Flag(int argc, char** argv, const char* name, const char* fallback) {
    std::string key = std::string("--") + name;
    for (int i = 1; i < argc; ++i) {
        if (key == argv[i] && i + 1 < argc) return argv[i + 1];
        if (std::strncmp(argv[i], key.c_str(), key.size()) == 0 && argv[i][key.size()] == '=')
            return argv[i] + key.size() + 1;
    }
    return fallback;
}

std::unique_ptr<benchmark::BenchmarkReporter> MakeReporter(const std::string& format, bool display) {
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    auto options = benchmark::ConsoleReporter::OO_Tabular;
    if (display && isatty(STDOUT_FILENO))
        options = static_cast<benchmark::ConsoleReporter::OutputOptions>(
            options | benchmark::ConsoleReporter::OO_Color);
    return std::make_unique<benchmark::ConsoleReporter>(options);
}

}  // namespace

void BenchQuietLog(uint32_t userValue, int level, const char* text) {
    if (level == LOG_WARNING || level == LOG_ERROR) cLogOutputDebugString(userValue, level, text);
}

int main(int argc, char** argv) {
    PlatSetDebugOutputSink(&Sink);
    cSetAssertHook(&AssertHook);
    std::string format = Flag(argc, argv, "benchmark_format", "console");
    std::string out = Flag(argc, argv, "benchmark_out", "");
    std::string outFormat = Flag(argc, argv, "benchmark_out_format", "json");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    cVerdict verdict;
    cCheckingReporter display(MakeReporter(format, true), &verdict, true);
    std::unique_ptr<cCheckingReporter> file;
    if (!out.empty())
        file = std::make_unique<cCheckingReporter>(MakeReporter(outFormat, false), &verdict, false);
    benchmark::RunSpecifiedBenchmarks(&display, file.get());
    benchmark::Shutdown();
    if (!verdict.bFailed) return 0;
    std::fprintf(stderr, "A benchmark logged warnings, errors, refusals or assertions (marked above).\n");
    return 1;
}

// The movie renderer's per-frame path on a 640 x 480 clip (decode, convert into the allocator's
// surface, draw and present on the recording device) beside libavcodec's decode and sws_scale
// alone on the same clip.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <string>

#include "benchscratch.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "common/movieclip.h"
#include "d3d9/d3d9plat.h"
#include "dshow/dshowplat.h"
#include "eengine/emovie/emovie.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/windows.h"
#include "win32/wintime.h"

namespace {

// Plays one generated clip through two routes and times each. Folder writes the clip once and both
// routes read that file, while StartVideo brings the engine up once on the null backend. The
// renderer benchmark freezes the performance counter and moves it on by hand, so an iteration
// measures the work on a frame and not the wait for its due time. The baseline pulls frames
// through Decoder, which is reopened whenever the file runs out.
const MovieClip CLIP = {"asf", AV_CODEC_ID_WMV2, 640, 480, 50, 25};
// 40,000,000 ns is 40 ms, one frame at 25 frames a second, so it has to change with the clip's
// rate.
constexpr LONGLONG FRAME_NS = 40000000;

const std::string& Folder() {
    static const std::string s_folder = [] {
        // Static, so the scratch object outlives this initialiser and lasts until the program
        // exits.
        static const cBenchScratch s_scratch("movie");
        const std::string& path = s_scratch.Path();
        mkdir((path + "/Movies").c_str(), 0755);
        WriteMovieClip(path + "/Movies/bench.wmv", CLIP);
        return path;
    }();
    return s_folder;
}

void StartVideo() {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static initialiser makes the startup run once.
    static bool s_bStarted = [] {
        cCore::InitTimer();
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 640 /height 480";
        cCore::SetCommandLine(line);
        cFileSystem::SetDataRoot(Folder().c_str());
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return eVideoPlatform::Init(nullptr, DefWindowProcA);
    }();
    (void)s_bStarted;
}

// One frame a step: the held counter moves on by a frame, the renderer presents it.
void BM_MovieRendererFrame(benchmark::State& state) {
    StartVideo();
    PlatFreezePerformanceCounter(TRUE);
    eMovie movie;
    int frame = 0;
    movie.Start("bench");
    PlatMovieWaitForRenderers();  // the first frame is due at once
    for (auto _ : state) {
        // Start has already shown the first frame, so CLIP.frames - 1 steps reach the last one.
        // The next iteration restarts the clip untimed and sets frame to 1 for the step it still
        // takes below.
        if (++frame == CLIP.frames) {
            state.PauseTiming();
            // Stop presents on the video layer's cadence, which waits for the running counter.
            PlatFreezePerformanceCounter(FALSE);
            movie.Stop();
            movie.Start("bench");
            PlatFreezePerformanceCounter(TRUE);
            PlatMovieWaitForRenderers();
            frame = 1;
            state.ResumeTiming();
        }
        PlatStepPerformanceCounter(FRAME_NS);
        PlatMovieWaitForRenderers();
    }
    PlatFreezePerformanceCounter(FALSE);
    movie.Stop();
}
// Wall time also counts waiting and work on other threads, which this thread's CPU time would
// miss.
BENCHMARK(BM_MovieRendererFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: the decoder and the converter alone, into a buffer.
struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    int stream = -1;
    // Also rewinds: both close calls accept the null pointers of the first use.
    void Open() {
        avformat_close_input(&format);
        avcodec_free_context(&codec);
        avformat_open_input(&format, (Folder() + "/Movies/bench.wmv").c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
    }
    bool Next() {
        // The decoder may want several packets before it yields a frame. Packets of other streams
        // are dropped, and false means the file has ended.
        while (avcodec_receive_frame(codec, frame) != 0) {
            if (av_read_frame(format, packet) < 0) return false;
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        return true;
    }
};

void BM_DecodeAndScale(benchmark::State& state) {
    Decoder d;
    d.Open();
    std::vector<uint8_t> pixels(640 * 480 * 4);
    for (auto _ : state) {
        if (!d.Next()) {
            state.PauseTiming();
            d.Open();
            d.Next();
            state.ResumeTiming();
        }
        // Returns the same context while sizes and format stay the same, so setup is paid once.
        d.scale = sws_getCachedContext(d.scale, d.frame->width, d.frame->height,
                                       static_cast<AVPixelFormat>(d.frame->format), 640, 480, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
        // BGRA is one packed plane: 640 * 4 = 2560 bytes a row.
        int pitches[4] = {640 * 4, 0, 0, 0};
        sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, pitches);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodeAndScale)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

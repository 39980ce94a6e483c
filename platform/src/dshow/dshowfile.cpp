#include "dshowfile.h"

#include <sys/stat.h>

#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr double UNITS_PER_SECOND = 10000000.0;

// Stamps from the file, kept within a range where sums cannot overflow (about 300 years).
constexpr double MAX_UNITS = 1e17;
REFERENCE_TIME ToUnits(double units) {
    if (!(units > 0.0)) return 0;
    return static_cast<REFERENCE_TIME>(std::llround(units < MAX_UNITS ? units : MAX_UNITS));
}

void QuietLibraries() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

PlatMovieFile::~PlatMovieFile() { Close(); }

void PlatMovieFile::Close() {
    sws_freeContext(m_pScale);
    m_pScale = nullptr;
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    avcodec_free_context(&m_pCodec);
    avformat_close_input(&m_pFormat);
}

HRESULT PlatMovieFile::Open(const std::string& path) {
    QuietLibraries();
    Close();
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return VFW_E_NOT_FOUND;
    // Only the local file: no protocol of the name or of a play list inside it is followed.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = avformat_open_input(&m_pFormat, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(m_pFormat, nullptr) < 0)
        return Close(), VFW_E_UNKNOWN_FILE_TYPE;
    const AVCodec* decoder = nullptr;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_nStream < 0 || !decoder) return Close(), VFW_E_CANNOT_RENDER;
    m_bAudio = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    AVStream* stream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(decoder);
    if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, stream->codecpar) < 0 ||
        avcodec_open2(m_pCodec, decoder, nullptr) < 0)
        return Close(), VFW_E_CANNOT_RENDER;
    m_nWidth = m_pCodec->width;
    m_nHeight = m_pCodec->height;
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > 8192 || m_nHeight > 8192)
        return Close(), VFW_E_CANNOT_RENDER;
    m_fTickTime = av_q2d(stream->time_base) * UNITS_PER_SECOND;
    AVRational rate = av_guess_frame_rate(m_pFormat, stream, nullptr);
    m_nFrameTime = rate.num > 0 && rate.den > 0 ? ToUnits(UNITS_PER_SECOND * rate.den / rate.num) : 0;
    if (m_nFrameTime <= 0) m_nFrameTime = 400000;  // 25 frames a second where the file does not say
    m_pFrame = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (!m_pFrame || !m_pPacket) return Close(), E_OUTOFMEMORY;
    m_bFlushed = false;
    m_bFirst = true;
    m_nLast = 0;
    return S_OK;
}

// Feeds packets of the video stream until the decoder gives a frame.
bool PlatMovieFile::Receive() {
    for (;;) {
        int got = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (got == 0) return true;
        if (got != AVERROR(EAGAIN) || m_bFlushed) return false;
        int read = av_read_frame(m_pFormat, m_pPacket);
        if (read < 0) {
            m_bFlushed = true;
            avcodec_send_packet(m_pCodec, nullptr);
            continue;
        }
        if (m_pPacket->stream_index == m_nStream) avcodec_send_packet(m_pCodec, m_pPacket);
        av_packet_unref(m_pPacket);
    }
}

bool PlatMovieFile::Next(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    if (!m_pCodec || !Receive()) return false;
    int64_t pts = m_pFrame->best_effort_timestamp;
    // A frame without a stamp follows the one before.
    REFERENCE_TIME at = m_bFirst ? 0 : m_nLast + m_nFrameTime;
    if (pts != AV_NOPTS_VALUE) {
        if (m_bFirst) m_nFirstPts = pts;
        at = ToUnits((static_cast<double>(pts) - static_cast<double>(m_nFirstPts)) * m_fTickTime);
    }
    // Frames never go back in time, whatever the stamps say.
    if (!m_bFirst && at < m_nLast) at = m_nLast;
    if (at > static_cast<REFERENCE_TIME>(MAX_UNITS)) at = static_cast<REFERENCE_TIME>(MAX_UNITS);
    m_bFirst = false;
    m_nLast = at;
    *start = at;
    *end = at + m_nFrameTime;
    return true;
}

bool PlatMovieFile::Convert(BYTE* pixels, int pitch, int width, int height) {
    if (!m_pFrame || m_pFrame->width <= 0 || m_pFrame->height <= 0) return false;
    m_pScale = sws_getCachedContext(m_pScale, m_pFrame->width, m_pFrame->height,
                                    static_cast<AVPixelFormat>(m_pFrame->format), width, height,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pScale) return false;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    return sws_scale(m_pScale, m_pFrame->data, m_pFrame->linesize, 0, m_pFrame->height, planes, pitches) ==
           height;
}

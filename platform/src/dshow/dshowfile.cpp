/*
 * Reads a movie file's pictures or its sound through the function table PlatLibAvLoad returns.
 * OpenStream picks one stream and its decoder, and ReceiveFrame hands out decoded frames through
 * m_pFrame, which the picture and sound classes then use. For pictures, Next must succeed before
 * Convert, because Convert scales the frame Next left there. For sound, Read drains a buffer of
 * converted samples and has Decode refill it. A picture object and a sound object share no demuxer
 * or decoder, so one can run ahead of the other.
 */
#include "dshowfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dshowlibav.h"

namespace {

constexpr double UNITS_PER_SECOND = 10000000.0;

// Stamps from the file, kept within a range where sums cannot overflow (about 300 years).
constexpr double MAX_UNITS = 1e17;
REFERENCE_TIME ToUnits(double units) {
    // Written as a negated test so that NaN gives 0 as well as zero and negative values.
    if (!(units > 0.0)) return 0;
    return static_cast<REFERENCE_TIME>(std::llround(units < MAX_UNITS ? units : MAX_UNITS));
}

}  // namespace

HRESULT PlatMovieStream::OpenStream(const std::string& path, bool sound) {
    CloseStream();
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return VFW_E_NOT_FOUND;
    if (!m_pAv) m_pAv = PlatLibAvLoad();
    if (!m_pAv) return VFW_E_CANNOT_RENDER;
    const PlatLibAv& av = *m_pAv;
    // Only the local file: no protocol of the name or of a play list inside it is followed.
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = av.avformat_open_input(&m_pFormat, path.c_str(), nullptr, &options);
    av.av_dict_free(&options);
    // avformat_open_input frees the context and nulls m_pFormat when it fails, so CloseStream is
    // harmless after either failure.
    if (opened < 0 || av.avformat_find_stream_info(m_pFormat, nullptr) < 0)
        return CloseStream(), VFW_E_UNKNOWN_FILE_TYPE;
    const AVCodec* decoder = nullptr;
    m_nStream = av.av_find_best_stream(m_pFormat, sound ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO, -1, -1,
                                       &decoder, 0);
    if (m_nStream < 0 || !decoder) return CloseStream(), VFW_E_CANNOT_RENDER;
    m_pCodec = av.avcodec_alloc_context3(decoder);
    if (!m_pCodec ||
        av.avcodec_parameters_to_context(m_pCodec, m_pFormat->streams[m_nStream]->codecpar) < 0 ||
        av.avcodec_open2(m_pCodec, decoder, nullptr) < 0)
        return CloseStream(), VFW_E_CANNOT_RENDER;
    m_pFrame = av.av_frame_alloc();
    m_pPacket = av.av_packet_alloc();
    if (!m_pFrame || !m_pPacket) return CloseStream(), E_OUTOFMEMORY;
    // Without this reset, a stream opened after one read to its end would stop as soon as its
    // decoder asked for input.
    m_bFlushed = false;
    return S_OK;
}

// Feeds packets of the stream to the decoder until it gives a frame.
bool PlatMovieStream::ReceiveFrame() {
    if (!m_pCodec) return false;
    const PlatLibAv& av = *m_pAv;
    for (;;) {
        int got = av.avcodec_receive_frame(m_pCodec, m_pFrame);
        if (got == 0) return true;
        // EAGAIN asks for more input. Once the end has been sent no input is left, so it ends the
        // stream instead of looping.
        if (got != AVERROR(EAGAIN) || m_bFlushed) return false;
        int read = av.av_read_frame(m_pFormat, m_pPacket);
        if (read < 0) {
            // A read error counts as the end. The null packet makes the decoder give out frames it
            // still holds back for reordering, and the flag keeps it from being sent twice.
            m_bFlushed = true;
            av.avcodec_send_packet(m_pCodec, nullptr);
            continue;
        }
        // Packets of other streams are dropped. The send result is ignored, so a packet the
        // decoder rejects is passed over and the loop goes on.
        if (m_pPacket->stream_index == m_nStream) av.avcodec_send_packet(m_pCodec, m_pPacket);
        av.av_packet_unref(m_pPacket);
    }
}

// Can be called repeatedly: the four functions null the pointers they free and accept null. m_pAv
// is kept for the next open.
void PlatMovieStream::CloseStream() {
    if (!m_pAv) return;  // nothing was opened
    m_pAv->av_packet_free(&m_pPacket);
    m_pAv->av_frame_free(&m_pFrame);
    m_pAv->avcodec_free_context(&m_pCodec);
    m_pAv->avformat_close_input(&m_pFormat);
}

PlatMovieFile::~PlatMovieFile() { Close(); }

void PlatMovieFile::Close() {
    if (m_pAv) m_pAv->sws_freeContext(m_pScale);
    // sws_freeContext takes the pointer by value, so it is cleared here; a second Close would
    // otherwise free it again.
    m_pScale = nullptr;
    CloseStream();
}

HRESULT PlatMovieFile::Open(const std::string& path) {
    Close();
    if (HRESULT hr = OpenStream(path, false)) return hr;
    // With no decoder asked for, this tells that a sound stream exists, not that it can be
    // decoded.
    m_bAudio = m_pAv->av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    AVStream* stream = m_pFormat->streams[m_nStream];
    m_nWidth = m_pCodec->width;
    m_nHeight = m_pCodec->height;
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > 8192 || m_nHeight > 8192)
        return Close(), VFW_E_CANNOT_RENDER;
    m_fTickTime = av_q2d(stream->time_base) * UNITS_PER_SECOND;
    AVRational rate = m_pAv->av_guess_frame_rate(m_pFormat, stream, nullptr);
    // At 30000/1001 frames a second this is 10000000 * 1001 / 30000, rounded to 333667 units.
    m_nFrameTime = rate.num > 0 && rate.den > 0 ? ToUnits(UNITS_PER_SECOND * rate.den / rate.num) : 0;
    if (m_nFrameTime <= 0) m_nFrameTime = 400000;  // 25 frames a second where the file does not say
    m_bFirst = true;
    m_nLast = 0;
    return S_OK;
}

bool PlatMovieFile::Next(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    if (!ReceiveFrame()) return false;
    int64_t pts = m_pFrame->best_effort_timestamp;
    // A frame without a stamp follows the one before.
    REFERENCE_TIME at = m_bFirst ? 0 : m_nLast + m_nFrameTime;
    if (pts != AV_NOPTS_VALUE) {
        if (m_bFirst) m_nFirstPts = pts;
        // With a 1/90000 time base a tick is about 111.11 units, so a stamp 3000 ticks after the
        // first gives 333333. Subtracting as doubles avoids integer overflow on extreme stamps.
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
    // The source size and format come from the frame, as they can change within a stream. The call
    // reuses the converter when nothing changed and otherwise frees it, so its result must replace
    // m_pScale.
    m_pScale = m_pAv->sws_getCachedContext(m_pScale, m_pFrame->width, m_pFrame->height,
                                           static_cast<AVPixelFormat>(m_pFrame->format), width, height,
                                           AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pScale) return false;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    return m_pAv->sws_scale(m_pScale, m_pFrame->data, m_pFrame->linesize, 0, m_pFrame->height, planes,
                            pitches) == height;
}

namespace {

// Where a stream starts, in seconds; 0 where the file does not say.
double StartSeconds(const AVStream* stream) {
    if (!stream || stream->start_time == AV_NOPTS_VALUE) return 0.0;
    return static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
}

// Sound from the file is taken only in these bounds.
constexpr int MAX_RATE = 768000;
constexpr int MAX_CHANNELS = 64;
constexpr int MAX_FRAME_SAMPLES = 1 << 20;
constexpr double MAX_START_SECONDS = 10.0;

}  // namespace

PlatMovieSoundFile::~PlatMovieSoundFile() { Close(); }

void PlatMovieSoundFile::Close() {
    if (m_pAv) m_pAv->swr_free(&m_pResample);
    CloseStream();
    m_pending.clear();
    m_nPendingAt = 0;
    m_nInFormat = -1;
    m_nInRate = m_nInChannels = 0;
}

HRESULT PlatMovieSoundFile::Open(const std::string& path) {
    Close();
    if (HRESULT hr = OpenStream(path, true)) return hr;
    const int video = m_pAv->av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    double start = StartSeconds(m_pFormat->streams[m_nStream]);
    if (video >= 0) start -= StartSeconds(m_pFormat->streams[video]);
    start = std::clamp(start, -MAX_START_SECONDS, MAX_START_SECONDS);
    // Sound starting at 1.5 s against video at 1.4 s gives 0.1 * 44100 = 4410 frames; the clamp
    // limits this to 441000 either way.
    m_nStart = std::llround(start * RATE);
    m_bEnded = false;
    return S_OK;
}

int PlatMovieSoundFile::Read(int16_t* samples, int count) {
    if (!m_pFrame) return 0;
    int done = 0;
    while (done < count) {
        // Decode returns true only with samples pending, so n is at least 1 and the loop advances.
        if (m_nPendingAt == m_pending.size() && !Decode()) break;
        // m_nPendingAt counts samples, while count and done count frames: after 500 of 1024
        // pending frames it is 1000, and (2048 - 1000) / 2 = 524 remain.
        const size_t n = std::min<size_t>((m_pending.size() - m_nPendingAt) / CHANNELS, size_t(count - done));
        std::memcpy(samples + size_t(done) * CHANNELS, &m_pending[m_nPendingAt],
                    n * CHANNELS * sizeof(int16_t));
        m_nPendingAt += n * CHANNELS;
        done += static_cast<int>(n);
    }
    return done;
}

// The next decoded frame converted into the pending frames; false at the end.
bool PlatMovieSoundFile::Decode() {
    m_pending.clear();
    m_nPendingAt = 0;
    while (!m_bEnded && m_pending.empty()) {
        if (!ReceiveFrame()) {
            // What the converter still holds comes last.
            m_bEnded = true;
            // A count of 0 tells Convert to flush. Without a converter there is nothing held, so
            // the flush is skipped.
            m_pFrame->nb_samples = 0;
            if (m_pResample) Convert();
        } else if (!Convert()) {
            m_bEnded = true;
        }
    }
    return !m_pending.empty();
}

// The frame in m_pFrame (none when its sample count is 0) through the converter, which is made
// again when the frame's format changes; false for a frame that cannot be converted.
bool PlatMovieSoundFile::Convert() {
    const PlatLibAv& av = *m_pAv;
    AVFrame* frame = m_pFrame;
    const bool flush = frame->nb_samples == 0;
    if (!flush) {
        const int channels = frame->ch_layout.nb_channels;
        if (frame->sample_rate <= 0 || frame->sample_rate > MAX_RATE || channels <= 0 ||
            channels > MAX_CHANNELS || frame->nb_samples > MAX_FRAME_SAMPLES)
            return false;
        if (!m_pResample || frame->format != m_nInFormat || frame->sample_rate != m_nInRate ||
            channels != m_nInChannels) {
            AVChannelLayout in{}, out{};
            // A frame that gives just a channel count gets the default layout for that many
            // channels, as does one whose layout cannot be copied.
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
                av.av_channel_layout_copy(&in, &frame->ch_layout) < 0)
                av.av_channel_layout_default(&in, channels);
            av.av_channel_layout_default(&out, CHANNELS);
            av.swr_free(&m_pResample);
            const int made = av.swr_alloc_set_opts2(&m_pResample, &out, AV_SAMPLE_FMT_S16, RATE, &in,
                                                    static_cast<AVSampleFormat>(frame->format),
                                                    frame->sample_rate, 0, nullptr);
            av.av_channel_layout_uninit(&in);
            av.av_channel_layout_uninit(&out);
            if (made < 0 || av.swr_init(m_pResample) < 0) return av.swr_free(&m_pResample), false;
            m_nInFormat = frame->format;
            m_nInRate = frame->sample_rate;
            m_nInChannels = channels;
        }
    }
    // An upper bound that includes samples held from earlier frames: 1024 frames at 48000 need
    // about 941 at 44100, plus those.
    const int room = av.swr_get_out_samples(m_pResample, flush ? 0 : frame->nb_samples);
    if (room < 0) return false;
    if (room == 0) return true;
    m_pending.resize(size_t(room) * CHANNELS);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(m_pending.data())};
    // S16 is interleaved, so one output plane serves both channels. extended_data is used because
    // planar sound with more than 8 channels does not fit in data.
    const int got = av.swr_convert(m_pResample, planes, room,
                                   flush ? nullptr : const_cast<const uint8_t**>(frame->extended_data),
                                   flush ? 0 : frame->nb_samples);
    m_pending.resize(got > 0 ? size_t(got) * CHANNELS : 0);
    return got >= 0;
}

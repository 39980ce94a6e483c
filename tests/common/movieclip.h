/*
 * Encodes video, and optionally sound, generated from formulas into a small file that a test can
 * play and check against the same formulas. WriteMovieClip drives it all: it gets the table of
 * FFmpeg pointers, sets up both encoders before the container header is written, then feeds the
 * pictures, the sound and the trailer in that order. Each encoder's output goes through Drain,
 * which moves finished packets into the file. The helpers dereference Lib() unchecked, so they may
 * run only after WriteMovieClip has seen it return non-null.
 */
#pragma once
// Test helper: encodes a small movie with FFmpeg's encoders, called through the functions that the
// movie player stand-in loads (PlatMovieLibraryFunction), so that a test binary does not load FFmpeg
// at start. Frame i is split in two halves of
// its own colours (MovieClipColour), so that a presented frame tells which one it is and whether it
// is upright. A clip with a sound codec also has a sound track as long as its pictures: a sine of
// MOVIE_CLIP_TONE_HZ at MOVIE_CLIP_TONE_LEVEL of full scale, 44,100 Hz stereo.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dshow/dshowplat.h"

// The clip lasts frames / fps seconds, and the sound track's length is worked out from that. Width
// and height should be even, since the pictures are encoded as 4:2:0 with one chroma sample for
// two pixels each way.
struct MovieClip {
    const char* format;  // "asf" or "mpeg"
    AVCodecID codec;
    int width, height, frames, fps;
    // AV_CODEC_ID_NONE makes a silent clip, so a silent entry can leave this field out.
    AVCodecID soundCodec = AV_CODEC_ID_NONE;
};
inline const MovieClip WMV2_CLIP = {"asf", AV_CODEC_ID_WMV2, 64, 48, 12, 10};
inline const MovieClip MPEG1_CLIP = {"mpeg", AV_CODEC_ID_MPEG1VIDEO, 64, 48, 12, 25};
inline const MovieClip WMV2_SOUND_CLIP = {"asf", AV_CODEC_ID_WMV2, 64, 48, 12, 10, AV_CODEC_ID_WMAV2};
// 30 frames at 25 fps give 1.2 s, as long as the 12 frames at 10 fps of WMV2_SOUND_CLIP; the
// silent MPEG-1 clip's 12 frames last only 0.48 s.
inline const MovieClip MPEG1_SOUND_CLIP = {"mpeg", AV_CODEC_ID_MPEG1VIDEO, 64, 48, 30, 25, AV_CODEC_ID_MP2};
inline constexpr int MOVIE_CLIP_SOUND_RATE = 44100;
inline constexpr double MOVIE_CLIP_TONE_HZ = 441.0;
inline constexpr double MOVIE_CLIP_TONE_LEVEL = 0.5;

// 0xRRGGBB of frame i's top (bottom false) or bottom half.
inline uint32_t MovieClipColour(int frame, bool bottom) {
    // Frame 0 is (40, 190, 70) = 0x28BE46 on top and (200, 60, 170) = 0xC83CAA below. By frame 11
    // the top has moved to (194, 58, 125) = 0xC23A7D. Red and green run in opposite directions, so
    // neighbouring frames differ in more than brightness.
    int r = bottom ? 200 - 10 * frame : 40 + 14 * frame;
    int g = bottom ? 60 + 9 * frame : 190 - 12 * frame;
    int b = bottom ? 170 : 70 + 5 * frame;
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

namespace moviecliplib {

// X(library, function) for each function the writer calls.
#define MOVIE_CLIP_FUNCTIONS(X)                 \
    X(avutil, av_frame_alloc)                   \
    X(avutil, av_frame_free)                    \
    X(avutil, av_frame_get_buffer)              \
    X(avutil, av_frame_make_writable)           \
    X(avutil, av_sample_fmt_is_planar)          \
    X(avutil, av_channel_layout_default)        \
    X(avutil, av_channel_layout_copy)           \
    X(avcodec, avcodec_find_encoder)            \
    X(avcodec, avcodec_alloc_context3)          \
    X(avcodec, avcodec_open2)                   \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_send_frame)              \
    X(avcodec, avcodec_receive_packet)          \
    X(avcodec, avcodec_free_context)            \
    X(avcodec, av_packet_alloc)                 \
    X(avcodec, av_packet_free)                  \
    X(avcodec, av_packet_rescale_ts)            \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_new_stream)            \
    X(avformat, avformat_write_header)          \
    X(avformat, av_interleaved_write_frame)     \
    X(avformat, av_write_trailer)               \
    X(avformat, avformat_free_context)          \
    X(avformat, avio_open)                      \
    X(avformat, avio_closep)                    \
    X(swscale, sws_getContext)                  \
    X(swscale, sws_scale)                       \
    X(swscale, sws_freeContext)

// One pointer per function, named as the function; ok when every one was found.
struct Av {
// The :: is needed because the member has the same name as the FFmpeg function. decltype does not
// evaluate its operand, so naming the function here makes no link reference to the library.
#define MOVIE_CLIP_SLOT(library, function) \
    decltype(&::function) function =       \
        reinterpret_cast<decltype(&::function)>(PlatMovieLibraryFunction(#library, #function));
    // The slots must stay declared before ok: members are initialised in declaration order, and ok
    // reads each pointer.
    MOVIE_CLIP_FUNCTIONS(MOVIE_CLIP_SLOT)
#undef MOVIE_CLIP_SLOT
#define MOVIE_CLIP_FOUND(library, function) function&&
    bool ok = MOVIE_CLIP_FUNCTIONS(MOVIE_CLIP_FOUND) true;
#undef MOVIE_CLIP_FOUND
};

// The functions, looked up once; null when one is missing (the stand-in logs which).
inline const Av* Lib() {
    // The lookup runs at the first call only, so a failed one is remembered too and is not tried
    // again.
    static const Av s_av;
    return s_av.ok ? &s_av : nullptr;
}

// Writes out every packet the encoder has ready. EAGAIN means it wants another frame first and
// AVERROR_EOF that it is fully flushed; both are the normal end, and any other error fails the
// clip.
inline bool Drain(AVCodecContext* codec, AVFormatContext* out, AVStream* stream, AVPacket* packet) {
    const Av& av = *Lib();
    for (;;) {
        int got = av.avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // The muxer may replace the stream's time base when the header is written, so timestamps
        // are converted for each packet: pts 3 at 1/10 s becomes 300 in a stream that counts
        // milliseconds.
        av.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av.av_interleaved_write_frame(out, packet) < 0) return false;
    }
}

inline bool FillFrame(AVFrame* frame, const MovieClip& clip, int index, SwsContext* scale) {
    const Av& av = *Lib();
    std::vector<uint8_t> bgra(static_cast<size_t>(clip.width) * clip.height * 4);
    for (int y = 0; y < clip.height; ++y) {
        // With 48 rows the bottom half starts at row 24. That is an even row, so no 4:2:0 chroma
        // row spans both colours.
        uint32_t c = MovieClipColour(index, y >= clip.height / 2);
        for (int x = 0; x < clip.width; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * clip.width + x) * 4];
            // AV_PIX_FMT_BGRA has blue first in memory, hence the low byte of 0xRRGGBB goes to
            // p[0].
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 0xFF;
        }
    }
    const uint8_t* planes[1] = {bgra.data()};
    int pitches[1] = {clip.width * 4};
    // The encoder may still hold a reference to the buffers of the frame sent before; this gives
    // the frame its own copy in that case, so that drawing does not alter a picture still being
    // encoded.
    if (av.av_frame_make_writable(frame) < 0) return false;
    return av.sws_scale(scale, planes, pitches, 0, clip.height, frame->data, frame->linesize) == clip.height;
}

// The tone's samples from sample first on, in the encoder's sample format.
inline bool FillSound(AVFrame* frame, int64_t first) {
    const Av& av = *Lib();
    if (av.av_frame_make_writable(frame) < 0) return false;
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av.av_sample_fmt_is_planar(format);
    const int channels = frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        // Time counts from the start of the track and not of the frame, so the sine runs on
        // without a jump between frames. At 441 Hz a period is 100 samples: sample 25 is the peak,
        // 0.5, or 16384 in 16-bit form.
        const double t = static_cast<double>(first + i) / MOVIE_CLIP_SOUND_RATE;
        const double v = MOVIE_CLIP_TONE_LEVEL * std::sin(2.0 * M_PI * MOVIE_CLIP_TONE_HZ * t);
        for (int c = 0; c < channels; ++c) {
            // Planar formats keep each channel in its own plane, indexed by i alone. Interleaved
            // ones share plane 0: in stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
            const int at = planar ? i : i * channels + c;
            uint8_t* plane = frame->extended_data[planar ? c : 0];
            if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float*>(plane)[at] = static_cast<float>(v);
            else if (format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t*>(plane)[at] = static_cast<int16_t>(std::lround(v * 32767.0));
            else
                return false;
        }
    }
    return true;
}

// The sound stream's encoder, opened; null when FFmpeg refuses.
inline AVCodecContext* OpenSoundEncoder(AVFormatContext* out, AVCodecID id, AVStream** stream) {
    const Av& av = *Lib();
    const AVCodec* encoder = av.avcodec_find_encoder(id);
    *stream = encoder ? av.avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext* codec = *stream ? av.avcodec_alloc_context3(encoder) : nullptr;
    // A stream already added needs no clean-up here, as it belongs to the output context.
    if (!codec) return nullptr;
    codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    codec->sample_rate = MOVIE_CLIP_SOUND_RATE;
    codec->bit_rate = 128000;
    av.av_channel_layout_default(&codec->ch_layout, 2);
    // One tick is one sample, so WriteSound can use the sample index as the pts.
    codec->time_base = AVRational{1, MOVIE_CLIP_SOUND_RATE};
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The parameters are copied after opening, because opening fills in values such as the
    // extradata and the frame size.
    if (av.avcodec_open2(codec, encoder, nullptr) < 0 ||
        av.avcodec_parameters_from_context((*stream)->codecpar, codec) < 0) {
        av.avcodec_free_context(&codec);
        return nullptr;
    }
    (*stream)->time_base = codec->time_base;
    return codec;
}

// The tone for seconds, through the encoder into the file.
inline bool WriteSound(AVFormatContext* out, AVStream* stream, AVCodecContext* codec, double seconds) {
    const Av& av = *Lib();
    AVFrame* frame = av.av_frame_alloc();
    AVPacket* packet = av.av_packet_alloc();
    bool ok = frame && packet;
    if (ok) {
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        // A frame_size of 0 means that the encoder takes any number of samples, and 1152 is then
        // used.
        frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1152;
        ok = av.av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) >= 0 &&
             av.av_frame_get_buffer(frame, 0) >= 0;
    }
    // 1.2 s make 52,920 samples. Only whole frames are sent, so with 1152 samples each 46 frames
    // go out, 52,992 samples, and the track ends slightly after the pictures.
    const int64_t total = static_cast<int64_t>(seconds * MOVIE_CLIP_SOUND_RATE);
    for (int64_t at = 0; ok && at < total; at += frame->nb_samples) {
        ok = FillSound(frame, at);
        frame->pts = at;
        ok = ok && av.avcodec_send_frame(codec, frame) >= 0 && Drain(codec, out, stream, packet);
    }
    // A null frame starts the flush; without it the packets the encoder still holds back would be
    // lost.
    if (ok) ok = av.avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, out, stream, packet);
    av.av_packet_free(&packet);
    av.av_frame_free(&frame);
    return ok;
}

}  // namespace moviecliplib

// Writes the clip to the path; false when FFmpeg refuses or cannot be loaded.
inline bool WriteMovieClip(const std::string& path, const MovieClip& clip) {
    const moviecliplib::Av* lib = moviecliplib::Lib();
    if (!lib) return false;
    const moviecliplib::Av& av = *lib;
    AVFormatContext* out = nullptr;
    if (av.avformat_alloc_output_context2(&out, nullptr, clip.format, path.c_str()) < 0) return false;
    const AVCodec* encoder = av.avcodec_find_encoder(clip.codec);
    AVStream* stream = encoder ? av.avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext* codec = encoder ? av.avcodec_alloc_context3(encoder) : nullptr;
    AVFrame* frame = av.av_frame_alloc();
    AVPacket* packet = av.av_packet_alloc();
    SwsContext* scale = av.sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGRA, clip.width, clip.height,
                                          AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    AVStream* soundStream = nullptr;
    // The sound stream has to exist before the header is written, and it is added after the video
    // stream, which therefore has index 0.
    AVCodecContext* sound = clip.soundCodec != AV_CODEC_ID_NONE && stream
                                ? moviecliplib::OpenSoundEncoder(out, clip.soundCodec, &soundStream)
                                : nullptr;
    bool ok = stream && codec && frame && packet && scale && (clip.soundCodec == AV_CODEC_ID_NONE || sound);
    if (ok) {
        codec->width = clip.width;
        codec->height = clip.height;
        codec->time_base = AVRational{1, clip.fps};
        codec->framerate = AVRational{clip.fps, 1};
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // Each picture is a key frame and none is a B-frame, so packets leave in display order and
        // no picture is predicted from another.
        codec->gop_size = 1;
        codec->max_b_frames = 0;
        codec->bit_rate = 2000000;
        // Asks for a fixed quantiser of 2 in place of a bit-rate target, to keep the decoded
        // colours close to MovieClipColour.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 2;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = av.avcodec_open2(codec, encoder, nullptr) >= 0 &&
             av.avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
        stream->time_base = codec->time_base;
    }
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = clip.width;
        frame->height = clip.height;
        // The file must be open before the header is written, since the header goes through
        // out->pb.
        ok = av.av_frame_get_buffer(frame, 0) >= 0 &&
             av.avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             av.avformat_write_header(out, nullptr) >= 0;
    }
    for (int i = 0; ok && i < clip.frames; ++i) {
        ok = moviecliplib::FillFrame(frame, clip, i, scale);
        frame->pts = i;
        ok =
            ok && av.avcodec_send_frame(codec, frame) >= 0 && moviecliplib::Drain(codec, out, stream, packet);
    }
    if (ok)
        ok = av.avcodec_send_frame(codec, nullptr) >= 0 && moviecliplib::Drain(codec, out, stream, packet);
    // The sound comes after all the pictures, yet the interleaving writer queues packets and
    // orders them by time. 12 frames at 10 fps ask for 1.2 s of tone.
    if (ok && sound)
        ok = moviecliplib::WriteSound(out, soundStream, sound, static_cast<double>(clip.frames) / clip.fps);
    if (ok) ok = av.av_write_trailer(out) >= 0;
    // Every path from here on cleans up, whether or not ok holds; pb is null when the file was
    // never opened. A failure after opening leaves an incomplete file at the path.
    if (out->pb) av.avio_closep(&out->pb);
    av.sws_freeContext(scale);
    av.av_packet_free(&packet);
    av.av_frame_free(&frame);
    av.avcodec_free_context(&codec);
    av.avcodec_free_context(&sound);
    av.avformat_free_context(out);
    return ok;
}

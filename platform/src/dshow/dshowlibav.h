#pragma once
// The FFmpeg functions that the movie files call, resolved by name from the libraries the first
// time a movie is opened, so that a program that plays none never loads them. The headers give
// the types and constants only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// X(library, function): each function with the library (PlatLibAvLibrary) that exports it.
#define PLAT_LIBAV_FUNCTIONS(X)                    \
    X(PLAT_AVUTIL, av_log_set_level)               \
    X(PLAT_AVUTIL, av_dict_set)                    \
    X(PLAT_AVUTIL, av_dict_free)                   \
    X(PLAT_AVUTIL, av_frame_alloc)                 \
    X(PLAT_AVUTIL, av_frame_free)                  \
    X(PLAT_AVUTIL, av_channel_layout_copy)         \
    X(PLAT_AVUTIL, av_channel_layout_default)      \
    X(PLAT_AVUTIL, av_channel_layout_uninit)       \
    X(PLAT_AVCODEC, avcodec_alloc_context3)        \
    X(PLAT_AVCODEC, avcodec_parameters_to_context) \
    X(PLAT_AVCODEC, avcodec_open2)                 \
    X(PLAT_AVCODEC, avcodec_send_packet)           \
    X(PLAT_AVCODEC, avcodec_receive_frame)         \
    X(PLAT_AVCODEC, avcodec_free_context)          \
    X(PLAT_AVCODEC, av_packet_alloc)               \
    X(PLAT_AVCODEC, av_packet_unref)               \
    X(PLAT_AVCODEC, av_packet_free)                \
    X(PLAT_AVFORMAT, avformat_open_input)          \
    X(PLAT_AVFORMAT, avformat_find_stream_info)    \
    X(PLAT_AVFORMAT, avformat_close_input)         \
    X(PLAT_AVFORMAT, av_find_best_stream)          \
    X(PLAT_AVFORMAT, av_read_frame)                \
    X(PLAT_AVFORMAT, av_guess_frame_rate)          \
    X(PLAT_SWSCALE, sws_getCachedContext)          \
    X(PLAT_SWSCALE, sws_scale)                     \
    X(PLAT_SWSCALE, sws_freeContext)               \
    X(PLAT_SWRESAMPLE, swr_alloc_set_opts2)        \
    X(PLAT_SWRESAMPLE, swr_init)                   \
    X(PLAT_SWRESAMPLE, swr_get_out_samples)        \
    X(PLAT_SWRESAMPLE, swr_convert)                \
    X(PLAT_SWRESAMPLE, swr_free)

enum PlatLibAvLibrary {
    PLAT_AVUTIL,
    PLAT_AVCODEC,
    PLAT_AVFORMAT,
    PLAT_SWSCALE,
    PLAT_SWRESAMPLE,
    PLAT_LIBAV_COUNT
};

// One pointer per function, named as the function.
struct PlatLibAv {
#define PLAT_LIBAV_SLOT(library, function) decltype(&::function) function = nullptr;
    PLAT_LIBAV_FUNCTIONS(PLAT_LIBAV_SLOT)
#undef PLAT_LIBAV_SLOT
};

// The functions, loaded once (their logging silenced); null when a library or one of the functions
// is missing, which is logged once, naming it. A table handed out stays valid for the process.
const PlatLibAv* PlatLibAvLoad();

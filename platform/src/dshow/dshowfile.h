#pragma once
// A movie file read through libavformat and libavcodec: its best video stream decoded frame by
// frame, timed from its first frame, and converted by libswscale into 32-bit BGRA rows (opaque);
// and its sound, decoded and converted by libswresample into 16-bit stereo at one rate.

#include <cstdint>
#include <string>
#include <vector>

#include "dshow/dshow.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
struct PlatLibAv;

// The file's demuxer with a decoder of its best stream of pictures or of sound.
class PlatMovieStream {
public:
    PlatMovieStream(const PlatMovieStream&) = delete;
    PlatMovieStream& operator=(const PlatMovieStream&) = delete;

protected:
    PlatMovieStream() = default;
    ~PlatMovieStream() { CloseStream(); }
    // S_OK, VFW_E_NOT_FOUND for a missing file, VFW_E_UNKNOWN_FILE_TYPE for one no demuxer reads,
    // VFW_E_CANNOT_RENDER without such a stream that can be decoded or when the decoding libraries
    // cannot be loaded; closed again on failure.
    HRESULT OpenStream(const std::string& path, bool sound);
    // The next decoded frame into m_pFrame; false at the end of the stream or at an error.
    bool ReceiveFrame();
    void CloseStream();

    const PlatLibAv* m_pAv = nullptr;  // the libraries' functions, from the first open on
    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    int m_nStream = -1;
    bool m_bFlushed = false;
};

class PlatMovieFile : private PlatMovieStream {
public:
    PlatMovieFile() = default;
    ~PlatMovieFile();

    // S_OK, VFW_E_NOT_FOUND for a missing file, VFW_E_UNKNOWN_FILE_TYPE for one no demuxer reads,
    // VFW_E_CANNOT_RENDER without a video stream that can be decoded or without the libraries.
    HRESULT Open(const std::string& path);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool HasAudio() const { return m_bAudio; }

    // Decodes the next frame; false at the end (or at an error, which ends the movie too). Times
    // are in 100-ns units from the first frame.
    bool Next(REFERENCE_TIME* start, REFERENCE_TIME* end);
    // The frame last decoded into width x height BGRA pixels of the pitch; false when the
    // converter cannot be made.
    bool Convert(BYTE* pixels, int pitch, int width, int height);

private:
    void Close();

    SwsContext* m_pScale = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bAudio = false;
    // Stream time base and frame length, in 100-ns units per tick and per frame.
    double m_fTickTime = 0.0;
    REFERENCE_TIME m_nFrameTime = 0;
    LONGLONG m_nFirstPts = 0;
    bool m_bFirst = true;
    REFERENCE_TIME m_nLast = 0;  // the last frame's start
};

class PlatMovieSoundFile : private PlatMovieStream {
public:
    static constexpr int RATE = 44100;
    static constexpr int CHANNELS = 2;

    PlatMovieSoundFile() = default;
    ~PlatMovieSoundFile();

    // As PlatMovieFile::Open, for the file's best sound stream.
    HRESULT Open(const std::string& path);
    // Where the sound starts against the first video frame, in frames at RATE (negative: before it).
    int64_t GetStartFrame() const { return m_nStart; }
    // Up to count frames (left and right samples) into samples; fewer only at the end of the sound
    // (or at an error, which ends it too).
    int Read(int16_t* samples, int count);

private:
    bool Decode();
    bool Convert();
    void Close();

    SwrContext* m_pResample = nullptr;
    bool m_bEnded = false;
    int64_t m_nStart = 0;
    // The converter's input as it was made: sample format, rate and channels.
    int m_nInFormat = -1;
    int m_nInRate = 0;
    int m_nInChannels = 0;
    std::vector<int16_t> m_pending;  // converted frames not yet read
    size_t m_nPendingAt = 0;         // samples of it already read
};

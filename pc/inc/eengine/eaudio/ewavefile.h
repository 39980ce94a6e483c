#pragma once
// A RIFF WAVE file: a PCM reader for streamed music, and a writer of mono 44,100 Hz 16-bit files.
// Used on one thread at a time.

#include <cstdint>

#include "mmio/mmsystem.h"

class eWaveFile {
public:
    eWaveFile();
    ~eWaveFile();
    eWaveFile(const eWaveFile&) = delete;
    eWaveFile& operator=(const eWaveFile&) = delete;

    // Opens a PCM file positioned at its first data byte; false with a warning naming the file.
    bool OpenRead(const char* name);
    // Bytes read from the data (never past its end); 0 when closed, buffer null or count <= 0.
    int32_t Read(void* buffer, int32_t count);
    // Puts the position at that byte of the data; false outside the data.
    bool Seek(int32_t offset);
    // Closes the file (a written one gets its chunk sizes); nothing when closed.
    void Close();
    bool IsOpen() const { return m_hmmio != nullptr; }
    // Bytes of the data chunk, cut to what the file holds.
    uint32_t GetDataSize() const { return m_nDataSize; }
    const WAVEFORMATEX& GetFormat() const { return m_Format; }
    uint32_t GetChannelCount() const { return m_Format.nChannels; }

    // Creates a mono 44,100 Hz 16-bit PCM file ready for its samples; false on any failure.
    bool OpenWrite(const char* name);
    // Bytes appended to the data of a file opened for writing; 0 otherwise.
    int32_t Write(const void* bytes, int32_t count);

private:
    bool Fail(const char* what, const char* name);
    bool ReadFormat(const char* name);

    WAVEFORMATEX m_Format;
    HMMIO m_hmmio;
    MMCKINFO m_RiffChunk;
    MMCKINFO m_FmtChunk;
    MMCKINFO m_DataChunk;
    uint32_t m_nDataSize;
    uint32_t m_nRemaining;  // data bytes after the position
    bool m_bWriting;
};

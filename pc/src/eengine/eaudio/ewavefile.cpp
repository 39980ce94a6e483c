/*
 * Reads and writes PCM wave files through the Windows multimedia RIFF calls. OpenRead checks the
 * form, lets ReadFormat take the format chunk and stops at the first sample byte; Read and Seek
 * then move inside the data chunk, with m_nRemaining counting what is left. OpenWrite lays down
 * the headers and leaves the data chunk open for Write. The chunk sizes are completed only when
 * Close ascends out of the chunks, so a written file needs Close or the destructor, which calls
 * it. An object holds one file at a time, in one direction, told by m_bWriting.
 */
#include "eengine/eaudio/ewavefile.h"

#include <algorithm>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/clog.h"

namespace {

constexpr FOURCC FOURCC_WAVE = mmioFOURCC('W', 'A', 'V', 'E');
// Chunk ids are four characters long, hence the trailing space.
constexpr FOURCC FOURCC_FMT = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC FOURCC_DATA = mmioFOURCC('d', 'a', 't', 'a');

}  // namespace

eWaveFile::eWaveFile()
    : m_Format{},
      m_hmmio(nullptr),
      m_RiffChunk{},
      m_FmtChunk{},
      m_DataChunk{},
      m_nDataSize(0),
      m_nRemaining(0),
      m_bWriting(false) {}

eWaveFile::~eWaveFile() { Close(); }

// Gives the open steps a single exit: it logs, closes whatever is open and returns false, so a
// caller can return its result directly.
bool eWaveFile::Fail(const char* what, const char* name) {
    cLogWarning("%s! [%s]", what, name);
    Close();
    return false;
}

bool eWaveFile::OpenRead(const char* name) {
    // A null name becomes an empty string here because Fail prints it with %s.
    if (!name || !*name) return Fail("name must be set first.", name ? name : "");
    cASSERT(m_hmmio == NULL);
    Close();
    m_nDataSize = m_nRemaining = 0;
    m_hmmio = mmioOpenA(const_cast<char*>(name), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!m_hmmio) return Fail("NULL == m_hmmio.", name);
    // Any form: a RIFF file of another form fails the form check below, not the descend.
    m_RiffChunk = {};
    if (mmioDescend(m_hmmio, &m_RiffChunk, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return Fail("Read the MMIO failed.", name);
    if (m_RiffChunk.ckid != FOURCC_RIFF || m_RiffChunk.fccType != FOURCC_WAVE)
        return Fail("Check to make sure this is a valid wave file failed.", name);
    if (!ReadFormat(name)) return false;
    m_DataChunk = {};
    m_DataChunk.ckid = FOURCC_DATA;
    if (mmioDescend(m_hmmio, &m_DataChunk, &m_RiffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return Fail("Search of the input file for the 'data' chunk failed.", name);
    // A size past the file's end ends the data there.
    const LONG fileSize = mmioSeek(m_hmmio, 0, SEEK_END);
    // With data at offset 44, a stated size of 1000 and a file of 544 bytes, 500 bytes are present
    // and m_nDataSize becomes 500. The signed comparison comes first, so a failed seek (-1) or a
    // file that ends before the data gives 0 and the unsigned subtraction cannot wrap.
    const uint32_t present = fileSize > static_cast<LONG>(m_DataChunk.dwDataOffset)
                                 ? static_cast<uint32_t>(fileSize) - m_DataChunk.dwDataOffset
                                 : 0;
    m_nDataSize = std::min(m_DataChunk.cksize, present);
    m_nRemaining = m_nDataSize;
    // Finding the file's size moved the position to the end, so it has to go back to the first
    // data byte before Read is used.
    return mmioSeek(m_hmmio, static_cast<LONG>(m_DataChunk.dwDataOffset), SEEK_SET) >= 0 ||
           Fail("Search of the input file for the 'data' chunk failed.", name);
}

// The 'fmt ' chunk: at least the 16-byte PCM format, of which at most 18 bytes are read so that a
// short chunk never reads into the next one.
bool eWaveFile::ReadFormat(const char* name) {
    m_FmtChunk = {};
    m_FmtChunk.ckid = FOURCC_FMT;
    if (mmioDescend(m_hmmio, &m_FmtChunk, &m_RiffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return Fail("Searching the input file for for the 'fmt ' chunk failed.", name);
    if (m_FmtChunk.cksize < PCMWAVEFORMAT_SIZE)
        return Fail("Expected the 'fmt' chunk to be at least as large as <PCMWAVEFORMAT> failed.", name);
    // A 16-byte chunk fills all but cbSize, which keeps the zero set below; a 40-byte chunk is
    // read for 18 bytes only.
    const LONG want = static_cast<LONG>(std::min<DWORD>(m_FmtChunk.cksize, sizeof(WAVEFORMATEX)));
    m_Format = {};
    if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(&m_Format), want) != want)
        return Fail("Read of the 'fmt ' chunk failed.", name);
    if (m_Format.wFormatTag != WAVE_FORMAT_PCM) return Fail("Only PCM sounds are currently supported", name);
    // Extra format bytes are not kept, so the format must not announce them.
    m_Format.cbSize = 0;
    // Ascending skips the unread rest of the chunk. The search for the data chunk goes on from
    // here, so that chunk has to come after this one.
    if (mmioAscend(m_hmmio, &m_FmtChunk, 0) != MMSYSERR_NOERROR)
        return Fail("Ascend the input file out of the 'fmt ' chunk failed.", name);
    return true;
}

// Returns the bytes read, and 0 for the end of the data, an error or a file opened for writing.
// The clamp keeps it out of any chunk behind the data: with 100 bytes left, a request for 4096
// gives 100 and the next one 0.
int32_t eWaveFile::Read(void* buffer, int32_t count) {
    if (!m_hmmio || m_bWriting || !buffer || count <= 0) return 0;
    const LONG want = static_cast<LONG>(std::min<uint32_t>(static_cast<uint32_t>(count), m_nRemaining));
    if (want == 0) return 0;
    const LONG got = mmioRead(m_hmmio, static_cast<HPSTR>(buffer), want);
    if (got <= 0) return 0;
    m_nRemaining -= static_cast<uint32_t>(got);
    return got;
}

// The offset counts from the start of the data and is not rounded to whole frames. The data size
// itself is allowed and leaves nothing to read. m_nRemaining changes only once the seek has
// succeeded.
bool eWaveFile::Seek(int32_t offset) {
    if (!m_hmmio || m_bWriting || offset < 0 || static_cast<uint32_t>(offset) > m_nDataSize) return false;
    if (mmioSeek(m_hmmio, static_cast<LONG>(m_DataChunk.dwDataOffset + static_cast<uint32_t>(offset)),
                 SEEK_SET) < 0)
        return false;
    m_nRemaining = m_nDataSize - static_cast<uint32_t>(offset);
    return true;
}

// The data chunk lies inside the RIFF chunk, so it is left first. When writing, each ascend puts
// the final size into its chunk's header. Format and data size stay readable afterwards.
void eWaveFile::Close() {
    if (!m_hmmio) return;
    mmioAscend(m_hmmio, &m_DataChunk, 0);
    mmioAscend(m_hmmio, &m_RiffChunk, 0);
    mmioClose(m_hmmio, 0);
    m_hmmio = nullptr;
    m_bWriting = false;
}

bool eWaveFile::OpenWrite(const char* name) {
    if (!name || !*name) return false;
    cASSERT(m_hmmio == NULL);
    Close();
    m_hmmio = mmioOpenA(const_cast<char*>(name), nullptr, MMIO_ALLOCBUF | MMIO_CREATE | MMIO_WRITE);
    if (!m_hmmio) return false;
    m_bWriting = true;
    m_nDataSize = 0;
    // Mono 16-bit at 44100 Hz: a frame is 1 * 16 / 8 = 2 bytes, a second 44100 * 2 = 88200.
    m_Format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    m_RiffChunk = {};
    m_RiffChunk.fccType = FOURCC_WAVE;
    m_FmtChunk = {};
    m_FmtChunk.ckid = FOURCC_FMT;
    m_DataChunk = {};
    m_DataChunk.ckid = FOURCC_DATA;
    const LONG formatSize = sizeof(WAVEFORMATEX);
    // The order is the file's layout, and the first failure stops the chain. The format chunk is
    // closed before the data chunk is made, or the data would be nested inside it; the data and
    // RIFF chunks stay open for Write and Close.
    const bool made =
        mmioCreateChunk(m_hmmio, &m_RiffChunk, MMIO_CREATERIFF) == MMSYSERR_NOERROR &&
        mmioCreateChunk(m_hmmio, &m_FmtChunk, 0) == MMSYSERR_NOERROR &&
        mmioWrite(m_hmmio, reinterpret_cast<const char*>(&m_Format), formatSize) == formatSize &&
        mmioAscend(m_hmmio, &m_FmtChunk, 0) == MMSYSERR_NOERROR &&
        mmioCreateChunk(m_hmmio, &m_DataChunk, 0) == MMSYSERR_NOERROR;
    if (!made) Close();
    return made;
}

// Counts only the bytes that were accepted. The size in the file comes from the ascend in Close,
// not from m_nDataSize.
int32_t eWaveFile::Write(const void* bytes, int32_t count) {
    if (!m_hmmio || !m_bWriting || !bytes || count <= 0) return 0;
    const LONG put = mmioWrite(m_hmmio, static_cast<const char*>(bytes), count);
    if (put <= 0) return 0;
    m_nDataSize += static_cast<uint32_t>(put);
    return put;
}

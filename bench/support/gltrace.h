#pragma once
// A trace of the OpenGL calls the stand-in's "gl" backend makes, and a plain program that replays it.
//
// Recording: GlTraceWrap, handed to PlatD3D9SetGLWrap before the device is made, puts a shim in
// front of every entry point of the backend's table. Each call is forwarded to the driver and
// appended with its arguments and the memory it reads (buffer and texel contents, uniform values,
// shader sources, sampler colours, names handed to deletes) or, for the names, locations and pixels
// it hands back, what it wrote. GlTraceMark cuts the trace into parts (set-up, frame, read-back).
//
// Replay: GlTraceReplay calls the same entry points straight through libGL in a context of its own,
// with the names and uniform locations its own driver hands back in place of the recorded ones.
// Queries (errors, strings, integers, compile and link status and logs, framebuffer status) are
// not replayed: a program that knows its calls need not ask. Read-backs go into a buffer of the
// replay's, kept for comparison with what the backend read.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// libGL's prototypes (for the replay) before the backend's table includes the same header.
#include "plaingl.h"
#include "../../platform/src/d3d9/gl/d3d9glapi.h"

enum GlTraceOp : uint16_t {
#define KG_GLTRACE_OP(type, name) GLTRACE_##name,
    PLAT_D3D9_GL_FUNCTIONS(KG_GLTRACE_OP)
#undef KG_GLTRACE_OP
        GLTRACE_OPS
};

struct GlTraceCall {
    uint16_t op = 0;
    uint64_t args[10] = {};
    uint64_t result = 0;
    uint64_t dataOffset = 0, dataSize = 0;
};

struct GlTrace {
    std::vector<GlTraceCall> calls;
    std::vector<uint8_t> data;
    std::vector<uint64_t> marks;  // call indexes where each part after the first begins

    const uint8_t* Data(const GlTraceCall& c) const { return data.data() + c.dataOffset; }

    bool Save(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const uint64_t sizes[3] = {calls.size(), data.size(), marks.size()};
        bool ok = std::fwrite(sizes, sizeof(sizes), 1, f) == 1;
        ok = ok && (calls.empty() || std::fwrite(calls.data(), sizeof(GlTraceCall), calls.size(), f) == calls.size());
        ok = ok && (data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size());
        ok = ok && (marks.empty() || std::fwrite(marks.data(), sizeof(uint64_t), marks.size(), f) == marks.size());
        return std::fclose(f) == 0 && ok;
    }
    bool Load(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        uint64_t sizes[3] = {};
        bool ok = std::fread(sizes, sizeof(sizes), 1, f) == 1;
        if (ok) calls.resize(sizes[0]), data.resize(sizes[1]), marks.resize(sizes[2]);
        ok = ok && (calls.empty() || std::fread(calls.data(), sizeof(GlTraceCall), calls.size(), f) == calls.size());
        ok = ok && (data.empty() || std::fread(data.data(), 1, data.size(), f) == data.size());
        ok = ok && (marks.empty() || std::fread(marks.data(), sizeof(uint64_t), marks.size(), f) == marks.size());
        std::fclose(f);
        for (const GlTraceCall& c : calls) ok = ok && c.op < GLTRACE_OPS && c.dataOffset + c.dataSize <= data.size();
        for (uint64_t m : marks) ok = ok && m <= calls.size();
        return ok;
    }
    // The calls of part `part`: [begin, end).
    std::pair<size_t, size_t> Part(size_t part) const {
        const size_t begin = part == 0 ? 0 : part <= marks.size() ? marks[part - 1] : calls.size();
        const size_t end = part < marks.size() ? marks[part] : calls.size();
        return {begin, end};
    }
};

namespace gltrace {

// Bytes of one pixel of an uncompressed upload or read-back.
inline size_t PixelBytes(GLenum format, GLenum type) {
    size_t channels = 4;
    switch (format) {
        case GL_RED:
        case GL_DEPTH_COMPONENT:
        case GL_STENCIL_INDEX:
            channels = 1;
            break;
        case GL_RG:
            channels = 2;
            break;
        case GL_RGB:
        case GL_BGR:
            channels = 3;
            break;
        case GL_DEPTH_STENCIL:
            return type == GL_FLOAT_32_UNSIGNED_INT_24_8_REV ? 8 : 4;
    }
    switch (type) {
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            return channels;
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
        case GL_HALF_FLOAT:
            return channels * 2;
        case GL_UNSIGNED_INT:
        case GL_INT:
        case GL_FLOAT:
            return channels * 4;
        default:  // the packed types: one word a pixel
            return 4;
    }
}

// Bytes of a w x h image with rows aligned to `alignment`.
inline size_t ImageBytes(GLsizei w, GLsizei h, GLenum format, GLenum type, GLint alignment) {
    if (w <= 0 || h <= 0) return 0;
    const size_t row = size_t(w) * PixelBytes(format, type);
    const size_t a = alignment > 0 ? size_t(alignment) : 4;
    return (row + a - 1) / a * a * size_t(h - 1) + row;
}

template <typename T>
uint64_t ToWord(T v) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<uintptr_t>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    } else if constexpr (std::is_same_v<T, double>) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return bits;
    } else {
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
}

template <typename T>
T FromWord(uint64_t w) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(static_cast<uintptr_t>(w));
    } else if constexpr (std::is_same_v<T, float>) {
        const uint32_t bits = static_cast<uint32_t>(w);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    } else if constexpr (std::is_same_v<T, double>) {
        double v;
        std::memcpy(&v, &w, 8);
        return v;
    } else {
        return static_cast<T>(w);
    }
}

// The recorder's state: one trace per process.
//
// Buffers are re-filled every frame (a dynamic buffer's dirty range can span most of it), so the
// set-up part keeps no buffer bytes in its calls: the recorder keeps each buffer's contents as the
// uploads leave them, and the set-up ends with one upload of every buffer's contents as they are
// when the frame begins. The earlier frames replayed in the set-up draw with other vertices, which
// the image check would show if the recorded frame read what they drew.
struct Recorder {
    std::mutex mutex;
    GlTrace trace;
    bool recording = true;
    GLint unpackAlignment = 4, packAlignment = 4;
    std::unordered_map<GLenum, GLuint> bound;                  // buffer by target
    std::unordered_map<GLuint, std::vector<uint8_t>> buffers;  // contents by name
    // The framebuffer read from, and the last ReadPixels with the framebuffer it read.
    GLuint readFramebuffer = 0, lastReadFramebuffer = 0;
    uint64_t lastRead[6] = {};
    bool anyRead = false;
    // The frame ends at the next flush (the headless present) with the read-back of the last
    // ReadPixels' framebuffer, and the recording stops.
    bool endAtFlush = false;
};

inline Recorder& TheRecorder() {
    static Recorder s_recorder;
    return s_recorder;
}

inline void AddData(GlTraceCall& c, const void* bytes, size_t size) {
    std::vector<uint8_t>& data = TheRecorder().trace.data;
    c.dataOffset = data.size();
    c.dataSize = size;
    if (bytes && size) data.insert(data.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
}

// What the call read or handed back, after it returned.
template <GlTraceOp OP, typename... A>
void AddCallData(GlTraceCall& c, A... a) {
    Recorder& r = TheRecorder();
    const auto t = std::make_tuple(a...);
    if constexpr (OP == GLTRACE_GenBuffers || OP == GLTRACE_GenVertexArrays || OP == GLTRACE_GenTextures ||
                  OP == GLTRACE_GenSamplers || OP == GLTRACE_GenFramebuffers || OP == GLTRACE_GenRenderbuffers ||
                  OP == GLTRACE_DeleteBuffers || OP == GLTRACE_DeleteVertexArrays ||
                  OP == GLTRACE_DeleteTextures || OP == GLTRACE_DeleteSamplers ||
                  OP == GLTRACE_DeleteFramebuffers || OP == GLTRACE_DeleteRenderbuffers) {
        AddData(c, std::get<1>(t), sizeof(GLuint) * size_t(std::get<0>(t) > 0 ? std::get<0>(t) : 0));
        if constexpr (OP == GLTRACE_DeleteBuffers)
            for (GLsizei i = 0; i < std::get<0>(t); ++i) r.buffers.erase(std::get<1>(t)[i]);
    } else if constexpr (OP == GLTRACE_BindBuffer) {
        r.bound[std::get<0>(t)] = std::get<1>(t);
    } else if constexpr (OP == GLTRACE_BufferData || OP == GLTRACE_BufferSubData) {
        const bool whole = OP == GLTRACE_BufferData;
        const size_t offset = whole ? 0 : size_t(std::get<1>(t));
        const size_t size = size_t(std::get<whole ? 1 : 2>(t));
        const auto* bytes = static_cast<const uint8_t*>(std::get<whole ? 2 : 3>(t));
        if (!r.trace.marks.empty()) return AddData(c, bytes, bytes ? size : 0);
        std::vector<uint8_t>& contents = r.buffers[r.bound[std::get<0>(t)]];
        if (whole) contents.resize(size);
        if (bytes && offset + size <= contents.size()) std::memcpy(contents.data() + offset, bytes, size);
        c.args[whole ? 2 : 3] = 0;  // kept in the recorder, uploaded at the end of the set-up
    } else if constexpr (OP == GLTRACE_TexImage2D) {
        const void* pixels = std::get<8>(t);
        AddData(c, pixels,
                pixels ? ImageBytes(std::get<3>(t), std::get<4>(t), std::get<6>(t), std::get<7>(t), r.unpackAlignment)
                       : 0);
    } else if constexpr (OP == GLTRACE_CompressedTexImage2D) {
        AddData(c, std::get<7>(t), size_t(std::get<6>(t)));
    } else if constexpr (OP == GLTRACE_ReadPixels) {
        AddData(c, std::get<6>(t),
                ImageBytes(std::get<2>(t), std::get<3>(t), std::get<4>(t), std::get<5>(t), r.packAlignment));
        std::memcpy(r.lastRead, c.args, sizeof(r.lastRead));
        r.lastReadFramebuffer = r.readFramebuffer;
        r.anyRead = true;
    } else if constexpr (OP == GLTRACE_BindFramebuffer) {
        if (std::get<0>(t) != GL_DRAW_FRAMEBUFFER) r.readFramebuffer = std::get<1>(t);
    } else if constexpr (OP == GLTRACE_SamplerParameterfv) {
        AddData(c, std::get<2>(t), sizeof(GLfloat) * (std::get<1>(t) == GL_TEXTURE_BORDER_COLOR ? 4 : 1));
    } else if constexpr (OP == GLTRACE_ShaderSource) {
        std::string text;
        for (GLsizei i = 0; i < std::get<1>(t); ++i) {
            const GLchar* s = std::get<2>(t)[i];
            const GLint* lengths = std::get<3>(t);
            text.append(s, lengths && lengths[i] >= 0 ? size_t(lengths[i]) : std::strlen(s));
        }
        AddData(c, text.data(), text.size());
    } else if constexpr (OP == GLTRACE_GetUniformLocation) {
        AddData(c, std::get<1>(t), std::strlen(std::get<1>(t)));
    } else if constexpr (OP == GLTRACE_Uniform4fv) {
        AddData(c, std::get<2>(t), sizeof(GLfloat) * 4 * size_t(std::get<1>(t)));
    } else if constexpr (OP == GLTRACE_UniformMatrix3fv) {
        AddData(c, std::get<3>(t), sizeof(GLfloat) * 9 * size_t(std::get<1>(t)));
    } else if constexpr (OP == GLTRACE_UniformMatrix4fv) {
        AddData(c, std::get<3>(t), sizeof(GLfloat) * 16 * size_t(std::get<1>(t)));
    } else if constexpr (OP == GLTRACE_PixelStorei) {
        if (std::get<0>(t) == GL_UNPACK_ALIGNMENT) r.unpackAlignment = std::get<1>(t);
        if (std::get<0>(t) == GL_PACK_ALIGNMENT) r.packAlignment = std::get<1>(t);
    }
}

void EndFrame(Recorder& r);

template <GlTraceOp OP, typename F>
struct Shim;

template <GlTraceOp OP, typename R, typename... A>
struct Shim<OP, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;

    static R Call(A... a) {
        Recorder& r = TheRecorder();
        std::lock_guard<std::mutex> guard(r.mutex);
        if constexpr (std::is_void_v<R>) {
            real(a...);
            Add(0, a...);
        } else {
            R result = real(a...);
            Add(ToWord(result), a...);
            return result;
        }
    }
    static void Add(uint64_t result, A... a) {
        Recorder& r = TheRecorder();
        if (!r.recording) return;
        GlTraceCall c;
        c.op = OP;
        c.result = result;
        size_t i = 0;
        ((c.args[i++] = ToWord(a)), ...);
        AddCallData<OP>(c, a...);
        r.trace.calls.push_back(c);
        if constexpr (OP == GLTRACE_Flush)
            if (r.endAtFlush) EndFrame(r);
    }
};

// The read-back after the frame's present, recorded as calls of its own: the framebuffer the last
// ReadPixels read bound for reading, the same ReadPixels, and the binding put back.
inline void EndFrame(Recorder& r) {
    r.endAtFlush = false;
    r.trace.marks.push_back(r.trace.calls.size());
    const auto bind = Shim<GLTRACE_BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC>::real;
    const auto read = Shim<GLTRACE_ReadPixels, PFNGLREADPIXELSPROC>::real;
    GlTraceCall c;
    c.op = GLTRACE_BindFramebuffer;
    c.args[0] = GL_READ_FRAMEBUFFER;
    c.args[1] = r.lastReadFramebuffer;
    bind(GL_READ_FRAMEBUFFER, r.lastReadFramebuffer);
    r.trace.calls.push_back(c);
    GlTraceCall p;
    p.op = GLTRACE_ReadPixels;
    std::memcpy(p.args, r.lastRead, sizeof(r.lastRead));
    const auto n = [&p](int i) { return static_cast<GLint>(p.args[i]); };
    std::vector<uint8_t> pixels(ImageBytes(n(2), n(3), GLenum(n(4)), GLenum(n(5)), r.packAlignment));
    read(n(0), n(1), n(2), n(3), GLenum(n(4)), GLenum(n(5)), pixels.data());
    AddData(p, pixels.data(), pixels.size());
    r.trace.calls.push_back(p);
    c.args[1] = r.readFramebuffer;
    bind(GL_READ_FRAMEBUFFER, r.readFramebuffer);
    r.trace.calls.push_back(c);
    r.recording = false;
}

}  // namespace gltrace

// For PlatD3D9SetGLWrap: the shim of the entry point, recording from the first call.
inline void* GlTraceWrap(const char* name, void* entry) {
#define KG_GLTRACE_WRAP(type, fn)                                                   \
    if (std::strcmp(name, "gl" #fn) == 0) {                                         \
        using Shim = gltrace::Shim<GLTRACE_##fn, type>;                             \
        Shim::real = reinterpret_cast<type>(entry);                                 \
        return reinterpret_cast<void*>(&Shim::Call);                                \
    }
    PLAT_D3D9_GL_FUNCTIONS(KG_GLTRACE_WRAP)
#undef KG_GLTRACE_WRAP
    return entry;
}

// Ends the current part of the trace: the calls from now on make the next one. The set-up ends with
// the buffers' contents.
inline void GlTraceMark() {
    gltrace::Recorder& r = gltrace::TheRecorder();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (r.trace.marks.empty()) {
        const auto bind = [&r](GLuint name) {
            GlTraceCall c;
            c.op = GLTRACE_BindBuffer;
            c.args[0] = GL_COPY_WRITE_BUFFER;
            c.args[1] = name;
            r.trace.calls.push_back(c);
        };
        for (const auto& [name, contents] : r.buffers) {
            if (name == 0 || contents.empty()) continue;
            bind(name);
            GlTraceCall c;
            c.op = GLTRACE_BufferSubData;
            c.args[0] = GL_COPY_WRITE_BUFFER;
            c.args[2] = contents.size();
            gltrace::AddData(c, contents.data(), contents.size());
            c.args[3] = 1;  // not null: the bytes are the call's data
            r.trace.calls.push_back(c);
        }
        bind(r.bound[GL_COPY_WRITE_BUFFER]);
        r.buffers.clear();
    }
    r.trace.marks.push_back(r.trace.calls.size());
}

// Ends the set-up: the calls from now to the next flush (the present) make the frame, and after it
// the recorder reads back what the last ReadPixels before it read (the back buffer, when the caller
// read it last) and stops. False when nothing was read back before.
inline bool GlTraceRecordFrame() {
    GlTraceMark();
    gltrace::Recorder& r = gltrace::TheRecorder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.endAtFlush = r.anyRead;
    return r.anyRead;
}

// True once the frame and its read-back are recorded.
inline bool GlTraceFrameDone() {
    gltrace::Recorder& r = gltrace::TheRecorder();
    std::lock_guard<std::mutex> guard(r.mutex);
    return !r.recording;
}

// Stops recording and hands the trace over.
inline GlTrace GlTraceTake() {
    gltrace::Recorder& r = gltrace::TheRecorder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.recording = false;
    return std::move(r.trace);
}

// The replay, in the context current on the calling thread. Its entry points are libGL's own.
class GlTraceReplay {
public:
    explicit GlTraceReplay(const GlTrace& trace) : m_trace(trace) {}

    void Play(size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) Call(m_trace.calls[i]);
    }
    const GlTrace& Trace() const { return m_trace; }
    // What the last ReadPixels read, and what the recorded one read.
    const std::vector<uint8_t>& LastRead() const { return m_read; }
    const GlTraceCall* LastRecordedRead() const { return m_lastRead; }

private:
    enum Kind { BUFFER, VERTEX_ARRAY, TEXTURE, SAMPLER, FRAMEBUFFER, RENDERBUFFER, SHADER, PROGRAM, KINDS };

    GLuint& Slot(Kind kind, uint64_t recorded) {
        std::vector<GLuint>& names = m_names[kind];
        if (recorded >= names.size()) names.resize(size_t(recorded) + 1, 0);
        return names[size_t(recorded)];
    }
    GLuint Name(Kind kind, uint64_t recorded) {
        const std::vector<GLuint>& names = m_names[kind];
        return recorded < names.size() ? names[size_t(recorded)] : 0;
    }
    // The replay's location of a recorded one in the program in use.
    GLint Location(uint64_t word) {
        const GLint recorded = static_cast<GLint>(word);
        if (recorded < 0) return recorded;
        return m_inUse && size_t(recorded) < m_inUse->size() ? (*m_inUse)[size_t(recorded)] : -1;
    }
    template <typename R, typename... A>
    static void Invoke(R (*f)(A...), const GlTraceCall& c) {
        InvokeAt(f, c, std::index_sequence_for<A...>{});
    }
    template <typename R, typename... A, size_t... I>
    static void InvokeAt(R (*f)(A...), const GlTraceCall& c, std::index_sequence<I...>) {
        f(gltrace::FromWord<A>(c.args[I])...);
    }
    void Generate(Kind kind, const GlTraceCall& c, void (*gen)(GLsizei, GLuint*)) {
        const GLsizei n = static_cast<GLsizei>(c.args[0]);
        std::vector<GLuint> made(size_t(n > 0 ? n : 0));
        gen(n, made.data());
        const GLuint* recorded = reinterpret_cast<const GLuint*>(m_trace.Data(c));
        for (size_t i = 0; i < made.size(); ++i) Slot(kind, recorded[i]) = made[i];
    }
    void Delete(Kind kind, const GlTraceCall& c, void (*del)(GLsizei, const GLuint*)) {
        const GLuint* recorded = reinterpret_cast<const GLuint*>(m_trace.Data(c));
        std::vector<GLuint> names(size_t(c.dataSize / sizeof(GLuint)));
        for (size_t i = 0; i < names.size(); ++i) names[i] = std::exchange(Slot(kind, recorded[i]), 0);
        del(static_cast<GLsizei>(names.size()), names.data());
    }

    void Call(const GlTraceCall& c) {
        const uint64_t* a = c.args;
        const void* data = c.dataSize ? m_trace.Data(c) : nullptr;
        const auto e = [a](int i) { return static_cast<GLenum>(a[i]); };
        const auto n = [a](int i) { return static_cast<GLint>(a[i]); };
        switch (c.op) {
            case GLTRACE_GetError:
            case GLTRACE_GetString:
            case GLTRACE_GetStringi:
            case GLTRACE_GetIntegerv:
            case GLTRACE_GetShaderiv:
            case GLTRACE_GetShaderInfoLog:
            case GLTRACE_GetProgramiv:
            case GLTRACE_GetProgramInfoLog:
            case GLTRACE_CheckFramebufferStatus:
                return;
            case GLTRACE_GenBuffers: return Generate(BUFFER, c, glGenBuffers);
            case GLTRACE_GenVertexArrays: return Generate(VERTEX_ARRAY, c, glGenVertexArrays);
            case GLTRACE_GenTextures: return Generate(TEXTURE, c, glGenTextures);
            case GLTRACE_GenSamplers: return Generate(SAMPLER, c, glGenSamplers);
            case GLTRACE_GenFramebuffers: return Generate(FRAMEBUFFER, c, glGenFramebuffers);
            case GLTRACE_GenRenderbuffers: return Generate(RENDERBUFFER, c, glGenRenderbuffers);
            case GLTRACE_DeleteBuffers: return Delete(BUFFER, c, glDeleteBuffers);
            case GLTRACE_DeleteVertexArrays: return Delete(VERTEX_ARRAY, c, glDeleteVertexArrays);
            case GLTRACE_DeleteTextures: return Delete(TEXTURE, c, glDeleteTextures);
            case GLTRACE_DeleteSamplers: return Delete(SAMPLER, c, glDeleteSamplers);
            case GLTRACE_DeleteFramebuffers: return Delete(FRAMEBUFFER, c, glDeleteFramebuffers);
            case GLTRACE_DeleteRenderbuffers: return Delete(RENDERBUFFER, c, glDeleteRenderbuffers);
            case GLTRACE_BindBuffer: return glBindBuffer(e(0), Name(BUFFER, a[1]));
            case GLTRACE_BindVertexArray: return glBindVertexArray(Name(VERTEX_ARRAY, a[0]));
            case GLTRACE_BindTexture: return glBindTexture(e(0), Name(TEXTURE, a[1]));
            case GLTRACE_BindSampler: return glBindSampler(GLuint(a[0]), Name(SAMPLER, a[1]));
            case GLTRACE_SamplerParameteri: return glSamplerParameteri(Name(SAMPLER, a[0]), e(1), n(2));
            case GLTRACE_SamplerParameterf:
                return glSamplerParameterf(Name(SAMPLER, a[0]), e(1), gltrace::FromWord<GLfloat>(a[2]));
            case GLTRACE_SamplerParameterfv:
                return glSamplerParameterfv(Name(SAMPLER, a[0]), e(1), static_cast<const GLfloat*>(data));
            case GLTRACE_BindFramebuffer: return glBindFramebuffer(e(0), Name(FRAMEBUFFER, a[1]));
            case GLTRACE_FramebufferTexture2D:
                return glFramebufferTexture2D(e(0), e(1), e(2), Name(TEXTURE, a[3]), n(4));
            case GLTRACE_FramebufferRenderbuffer:
                return glFramebufferRenderbuffer(e(0), e(1), e(2), Name(RENDERBUFFER, a[3]));
            case GLTRACE_BindRenderbuffer: return glBindRenderbuffer(e(0), Name(RENDERBUFFER, a[1]));
            case GLTRACE_BufferData:
                return glBufferData(e(0), static_cast<GLsizeiptr>(a[1]), data, e(3));
            case GLTRACE_BufferSubData:
                if (!data) return;  // a set-up upload: the buffer's contents come at its end
                return glBufferSubData(e(0), static_cast<GLintptr>(a[1]), static_cast<GLsizeiptr>(a[2]), data);
            case GLTRACE_TexImage2D:
                return glTexImage2D(e(0), n(1), n(2), n(3), n(4), n(5), e(6), e(7), data);
            case GLTRACE_CompressedTexImage2D:
                return glCompressedTexImage2D(e(0), n(1), e(2), n(3), n(4), n(5), n(6), data);
            case GLTRACE_ReadPixels:
                m_read.resize(size_t(c.dataSize));
                m_lastRead = &c;
                return glReadPixels(n(0), n(1), n(2), n(3), e(4), e(5), m_read.data());
            case GLTRACE_CreateShader: Slot(SHADER, c.result) = glCreateShader(e(0)); return;
            case GLTRACE_ShaderSource: {
                const GLchar* text = static_cast<const GLchar*>(data);
                const GLint length = static_cast<GLint>(c.dataSize);
                return glShaderSource(Name(SHADER, a[0]), 1, &text, &length);
            }
            case GLTRACE_CompileShader: return glCompileShader(Name(SHADER, a[0]));
            case GLTRACE_DeleteShader: return glDeleteShader(std::exchange(Slot(SHADER, a[0]), 0));
            case GLTRACE_CreateProgram: Slot(PROGRAM, c.result) = glCreateProgram(); return;
            case GLTRACE_AttachShader: return glAttachShader(Name(PROGRAM, a[0]), Name(SHADER, a[1]));
            case GLTRACE_LinkProgram: return glLinkProgram(Name(PROGRAM, a[0]));
            case GLTRACE_DeleteProgram:
                m_locations[a[0]].clear();
                return glDeleteProgram(std::exchange(Slot(PROGRAM, a[0]), 0));
            case GLTRACE_UseProgram:
                m_inUse = &m_locations[a[0]];
                return glUseProgram(Name(PROGRAM, a[0]));
            case GLTRACE_GetUniformLocation: {
                const GLint recorded = static_cast<GLint>(c.result);
                if (recorded < 0) return;
                const std::string name(static_cast<const char*>(data), size_t(c.dataSize));
                std::vector<GLint>& locations = m_locations[a[0]];
                if (size_t(recorded) >= locations.size()) locations.resize(size_t(recorded) + 1, -1);
                locations[size_t(recorded)] = glGetUniformLocation(Name(PROGRAM, a[0]), name.c_str());
                return;
            }
            case GLTRACE_Uniform1i: return glUniform1i(Location(a[0]), n(1));
            case GLTRACE_Uniform1f: return glUniform1f(Location(a[0]), gltrace::FromWord<GLfloat>(a[1]));
            case GLTRACE_Uniform2f:
                return glUniform2f(Location(a[0]), gltrace::FromWord<GLfloat>(a[1]), gltrace::FromWord<GLfloat>(a[2]));
            case GLTRACE_Uniform4fv:
                return glUniform4fv(Location(a[0]), n(1), static_cast<const GLfloat*>(data));
            case GLTRACE_UniformMatrix3fv:
                return glUniformMatrix3fv(Location(a[0]), n(1), GLboolean(a[2]), static_cast<const GLfloat*>(data));
            case GLTRACE_UniformMatrix4fv:
                return glUniformMatrix4fv(Location(a[0]), n(1), GLboolean(a[2]), static_cast<const GLfloat*>(data));
            default:
                // The rest take values only (offsets into the bound buffers among them).
                return s_plain[c.op](c);
        }
    }

    using Plain = void (*)(const GlTraceCall&);
    static inline const Plain s_plain[GLTRACE_OPS] = {
#define KG_GLTRACE_PLAIN(type, fn) [](const GlTraceCall& c) { Invoke(&gl##fn, c); },
        PLAT_D3D9_GL_FUNCTIONS(KG_GLTRACE_PLAIN)
#undef KG_GLTRACE_PLAIN
    };

    const GlTrace& m_trace;
    std::vector<GLuint> m_names[KINDS];
    std::unordered_map<uint64_t, std::vector<GLint>> m_locations;  // by recorded program
    const std::vector<GLint>* m_inUse = nullptr;  // the locations of the program in use
    std::vector<uint8_t> m_read;
    const GlTraceCall* m_lastRead = nullptr;
};

#pragma once
// GLSL 330 for what the device draws: vs_1_1 and ps_1_1 programs translated from the parser's
// decoded list, and the fixed-function vertex and pixel stages generated from the state they
// depend on. The vertex half writes the outputs every pixel half reads (vD0, vD1, vT0-vT3, vFog),
// so any vertex half links with any pixel half.
//
// Conventions the vertex half applies last: rows are stored top row first, so clip y is negated;
// clip z goes from [0, w] to [-w, w]; and uPixelOffset moves pixel centres to integer coordinates.

#include <cstdint>
#include <string>

struct PlatD3D9Program;

#define PLAT_D3D9_GL_STAGES 4
#define PLAT_D3D9_GL_LIGHTS 8

// Attribute locations by usage, the same on both paths so that one vertex array serves both.
enum ePlatD3D9GLAttribute : uint32_t {
    D3D9GL_POSITION = 0,
    D3D9GL_NORMAL = 1,
    D3D9GL_COLOR0 = 2,
    D3D9GL_COLOR1 = 3,
    D3D9GL_TEXCOORD0 = 4,  // to TEXCOORD7 at 11
    D3D9GL_BLENDWEIGHT = 12,
    D3D9GL_BLENDINDICES = 13,
    D3D9GL_TANGENT = 14,
    D3D9GL_BINORMAL = 15,
    D3D9GL_NO_ATTRIBUTE = 16,
};
// The location of a declaration's (usage, index), or D3D9GL_NO_ATTRIBUTE.
uint32_t PlatD3D9GLAttributeOf(uint32_t usage, uint32_t index);

// What the fixed vertex stage depends on; zeroed before it is filled, compared as bytes.
struct PlatD3D9GLFixedVertexKey {
    uint8_t bLighting;
    uint8_t bNormalize;
    uint8_t bNormal;
    uint8_t bColor0;
    uint8_t bColor1;
    uint8_t ambientSource, diffuseSource, emissiveSource;  // D3DMCS_, already falling back to MATERIAL
    uint8_t lightTypes[PLAT_D3D9_GL_LIGHTS];               // D3DLIGHT_ of each enabled light, 0 after
    uint8_t texIndex[PLAT_D3D9_GL_STAGES];                 // coordinate set of each stage
    uint8_t texGen[PLAT_D3D9_GL_STAGES];                   // 0 passed on, 1 camera-space normal, 2 position
    uint8_t texSize[PLAT_D3D9_GL_STAGES];                  // components of that set in the vertex, 0 absent
    uint8_t texTransform[PLAT_D3D9_GL_STAGES];             // 1 when the stage's matrix applies
    uint8_t fogMode;                                       // D3DFOG_ of the eye-depth fog, 0 none
};

// How a pixel half ends: the alpha test and the fog blend.
struct PlatD3D9GLPixelOutput {
    uint8_t alphaFunc;  // D3DCMP_, 0 without the test
    uint8_t bFog;
};

// The sampling of each stage: bound or not, and projected by which coordinate (0 not projected).
struct PlatD3D9GLStageInput {
    uint8_t bTexture[PLAT_D3D9_GL_STAGES];
    uint8_t projected[PLAT_D3D9_GL_STAGES];
    uint8_t coordinate[PLAT_D3D9_GL_STAGES];  // the vT register a stage reads
};

struct PlatD3D9GLStageKey {
    uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

// The fixed pixel stage: the combiner over the stages before the first DISABLE.
struct PlatD3D9GLFixedPixelKey {
    uint8_t nStages;
    PlatD3D9GLStageKey stages[PLAT_D3D9_GL_STAGES];
    PlatD3D9GLStageInput input;
    PlatD3D9GLPixelOutput output;
};

// The translated program, or false with the reason for an instruction the translation lacks.
bool PlatD3D9GLTranslateVertex(const PlatD3D9Program& program, std::string* glsl, std::string* reason);
bool PlatD3D9GLTranslatePixel(const PlatD3D9Program& program, const PlatD3D9GLStageInput& input,
                              const PlatD3D9GLPixelOutput& output, std::string* glsl, std::string* reason);
std::string PlatD3D9GLFixedVertex(const PlatD3D9GLFixedVertexKey& key);
// False with the reason for a stage op or argument the combiner lacks.
bool PlatD3D9GLFixedPixel(const PlatD3D9GLFixedPixelKey& key, std::string* glsl, std::string* reason);

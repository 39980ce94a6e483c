#include "eengine/evertexshader_pc.h"

#include "eengine/eobjectserial.h"
#include "eengine/evideo.h"

eVertexShader::eVertexShader(int format, const DWORD* tokens)
    : m_nFormat(format), m_pTokens(tokens), m_nSerial(eNextObjectSerial()) {}

// TODO(vertex shaders): the node's declaration, and its shader on the shader path, are set.
void eVertexShader::Set(eCamera*, eVertexShader* node) {
    if (node == s_pCurrent) return;
    s_pCurrent = node;
    ++eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES];
}

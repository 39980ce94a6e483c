/*
 * Links pixel shader nodes into one list, creates their device shaders when video starts and
 * releases them when it stops. Set binds a node and remembers it, so repeated binds cost no device
 * call.
 */
#include "eengine/erender/epixelshader_pc.h"

#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

// Each new node becomes the head of the list. The token pointer is kept rather than copied, so the
// array must stay alive for Create.
ePixelShader::ePixelShader(const DWORD* tokens) : m_pTokens(tokens), m_pNext(s_pFirst) { s_pFirst = this; }

void ePixelShader::Set(ePixelShader* node) {
    // This test comes before the assertions because Create makes no shaders on such a device,
    // which leaves pShader unset.
    if (!eVideoPlatform::HasPixelShaders()) return;
    cASSERTEXPR(node != nullptr, "this != NULL", nullptr);
    if (!node) return;
    cASSERTEXPR(node->pShader != nullptr, "pShader != NULL", nullptr);
    if (node == s_pCurrent) return;
    s_pCurrent = node;
    eVideoPlatform::GetDevice()->SetPixelShader(node->pShader);
}

// Every node's shader, only when the device uses pixel shaders.
class ePixelShaderVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override {
        if (!eVideoPlatform::HasPixelShaders()) return true;
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        for (ePixelShader* node = ePixelShader::GetFirst(); node; node = node->GetNext())
            if (FAILED(device->CreatePixelShader(node->GetTokens(), &node->pShader)) || !node->pShader)
                cFatalError("Failed to create pixel shader!");
        return true;
    }
    void Release() override {
        for (ePixelShader* node = ePixelShader::GetFirst(); node; node = node->GetNext()) {
            if (node->pShader) node->pShader->Release();
            node->pShader = nullptr;
        }
        // Without this, a node bound before the release could still count as current after Create,
        // and Set would skip binding its new shader.
        ePixelShader::ForgetCurrent();
    }
    const char* GetName() const override { return "ePixelShaderInit"; }
    void OnFrameEnd() override { ePixelShader::ForgetCurrent(); }
};

void ePixelShaderVideoRegister() { static ePixelShaderVideoRegisterInit s_registration; }

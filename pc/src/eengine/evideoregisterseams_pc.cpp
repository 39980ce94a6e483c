// The device-resource registrations of kinds that are not built yet; they hold their places in
// the registry's order.
#include "eengine/evideo.h"

namespace {

// TODO(rendering): the shared heightmap index buffer and default colour stream.
class eHeightmapTemplateDataVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override { return true; }
    void Release() override {}
    const char* GetName() const override { return "eHeightmapTemplateDataInit"; }
    void OnFrameEnd() override {}
};

// TODO(rendering): the render-target frame counter advances at the end of every frame.
class eRenderTargetVideoRegisterInit final : public eIVideoRegisterInit {
public:
    bool Create() override { return true; }
    void Release() override {}
    const char* GetName() const override { return "eRenderTargetInit"; }
    void OnFrameEnd() override {}
};

}  // namespace

void eHeightmapTemplateDataVideoRegister() { static eHeightmapTemplateDataVideoRegisterInit s_registration; }
void eRenderTargetVideoRegister() { static eRenderTargetVideoRegisterInit s_registration; }

// The device-resource registration of a kind that is not built yet; it holds its place in the
// registry's order.
#include "eengine/evideo.h"

namespace {

// TODO(rendering): the heightmap template data (the shared heightmap index buffer and default colour
// stream) replaces this.
class eNeutralVideoRegisterInit final : public eIVideoRegisterInit {
public:
    explicit eNeutralVideoRegisterInit(const char* name) : m_sName(name) {}
    bool Create() override { return true; }
    void Release() override {}
    const char* GetName() const override { return m_sName; }
    void OnFrameEnd() override {}

private:
    const char* m_sName;
};

}  // namespace

void eHeightmapTemplateDataVideoRegister() {
    static eNeutralVideoRegisterInit s_registration("eHeightmapTemplateDataInit");
}

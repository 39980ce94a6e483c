// Fuzz target: pad mappings from the registry, which users may edit. Any bytes (of any length)
// stored as the controller's value go through LoadMapping, then a Poll with a state made from the
// same bytes; whatever is read, every raw stays in the record and nothing divides by zero.
// Runs in CI: 1000
// Assertions are findings

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ccore/cregistrykey.h"
#include "dinput/dinput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "fuzzinput.h"
#include "win32/windebug.h"

namespace {

void Quiet(const char*) {}

bool Start() {
    PlatSetDebugOutputSink(Quiet);
    std::string dir = FuzzScratchPath("inputmapping", "registry.txt");
    setenv("KG_REGISTRY_FILE", dir.c_str(), 1);
    PlatAttachJoystick(0x045E, 0x028E, "Fuzz Pad", true);
    return eInputJoystickPlatform::Init() && eInputJoystickPlatform::GetPadCount() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bStarted = Start();
    if (!s_bStarted || size > 4096) return 0;
    char name[40];
    GUID product;
    if (!eInputJoystickPlatform::GetProductGuid(0, &product)) return 0;
    eInputJoystickPlatform::GetValueName(product, name, sizeof(name));
    {
        cRegistryKey key("Gamepads");
        key.WriteBinary(name, data, static_cast<int>(size));
    }
    eInputJoystickPlatform::ResetMapping(0);
    eInputJoystickPlatform::LoadMapping(0);

    // The controller's state from the bytes too.
    DIJOYSTATE2 state = {};
    std::memcpy(&state, data, size < sizeof(state) ? size : sizeof(state));
    PlatSetJoystickState(0, state);
    eInputJoystickState record;
    eInputJoystickPlatform::Poll(0, record);

    // The mapping itself, valid or not, maps axes without faults.
    eInputJoystickMapping mapping;
    if (mapping.Read(data, static_cast<int>(size)) || size >= eInputJoystickMapping::SIZE) {
        mapping.Read(data, eInputJoystickMapping::SIZE);
        for (const eInputJoystickMapping::Axis& axis : mapping.m_buttonAxes)
            eInputJoystickPlatform::MapAxis(state, axis);
        for (const eInputJoystickMapping::Axis& axis : mapping.m_sticks)
            eInputJoystickPlatform::MapAxis(state, axis);
        mapping.IsValid();
    }
    return 0;
}

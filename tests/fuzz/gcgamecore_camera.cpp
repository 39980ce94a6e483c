// Fuzz target: a game camera's network state from a hostile peer, in a buffer of exactly its size.
// The state is read into a camera that then runs a few updates, so that whatever it took (a mode,
// filters, a far distance) is also used. A refused state leaves the camera as it was.
// Runs in CI: 7000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gccamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    auto camera = std::make_unique<gcCamera>();
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    camera->ReadNetState(reader);
    for (int i = 0; i < 4; ++i) camera->Update(cTime(20));
    const mVector3& position = camera->GetPosition();
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) std::abort();
    return 0;
}

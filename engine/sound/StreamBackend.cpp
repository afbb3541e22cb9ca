#include "engine/sound/StreamBackend.h"

namespace Qorv {
namespace Sound {

namespace {

StreamBackend* spInstalled = nullptr;

} // namespace

void StreamBackend::Install(StreamBackend* backend)
{
    spInstalled = backend;
}

StreamBackend& StreamBackend::Get()
{
    static StreamBackend sNull;
    return spInstalled ? *spInstalled : sNull;
}

} // namespace Sound
} // namespace Qorv

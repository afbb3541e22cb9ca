#include "engine/gfx/device/Bloom.h"

namespace Qorv {

bool Bloom::sbInitialized = false;

void Bloom::Init()
{
    sbInitialized = true;
}

void Bloom::Render()
{}

void Bloom::Reset()
{}

} // namespace Qorv

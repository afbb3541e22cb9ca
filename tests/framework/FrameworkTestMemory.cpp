#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "tests/support/TestMemory.h"

// The framework's tests run on the test game's layout, set up as at start-up.
// The property types are registered here too, as the game does before any class
// fills its property list: lists are filled once per run, by whichever test
// comes first, and must never be filled without the reference or graphics types.
void InitTestMemory()
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::GameProperties::Init();
    Qorv::GfxProperties::Init();
}

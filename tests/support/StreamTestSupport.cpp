#include "tests/support/StreamTestSupport.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"

namespace QorvTest {

void InitStreamPropertyTypes()
{
    Qorv::PropertyFactory::Init();
    if (!Qorv::PropertyFactory::IsRegistered(0))
        Qorv::CoreProperties::Init();
    if (!Qorv::PropertyFactory::IsRegistered(512))
        Qorv::GameProperties::Init();
    Qorv::PropertyListRegistrar::Init();
}

void StartLevelScope()
{
    InitStreamPropertyTypes();
    Qorv::AssetManager::Init();
    Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
    Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    Qorv::LoadProgress::Unlock();
    Qorv::LoadProgress::Reset();
}

void StopLevelScope()
{
    Qorv::StreamHandler::ClearStoredInstanceChunks();
    Qorv::UidListManager::Shutdown();
    Qorv::UidRegistry::Shutdown();
    Qorv::AssetManager::Instance()->DestroyAll();
}

} // namespace QorvTest

#include "support/StreamTestSupport.h"

#include "engine/core/AssetManager.h"
#include "engine/core/CoreProperties.h"
#include "engine/core/GameProperties.h"
#include "engine/core/LoadProgress.h"
#include "engine/core/Memory.h"
#include "engine/core/PropertyFactory.h"
#include "engine/core/PropertyListRegistrar.h"
#include "engine/core/StreamHandler.h"
#include "engine/core/UidListManager.h"
#include "engine/core/UidRegistry.h"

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

/*
 * Brings up and takes down the global registries that stream tests need, in layers: property
 * types, then the level scope, then the block scope. Each start runs the layer below first, and
 * each scope's stop undoes its own part before the one below. The property types have no stop and
 * stay registered.
 */
#include "tests/support/StreamTestSupport.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"

#include <gtest/gtest.h>

#include <cctype>

namespace QorvTest {

void InitStreamPropertyTypes()
{
    Qorv::PropertyFactory::Init();
    // Types 0 and 512 serve as probes for the core and the game set, so a repeated call does not
    // register either again.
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
    // Goes down in the reverse order of the start: uid lists, id registry, then the assets.
    Qorv::StreamHandler::ClearStoredInstanceChunks();
    Qorv::UidListManager::Shutdown();
    Qorv::UidRegistry::Shutdown();
    Qorv::AssetManager::Instance()->DestroyAll();
}

bool StartBlockScope()
{
    StartLevelScope();
    // The property lists are built only once the init-struct registry is up. A false result leaves
    // the level scope started.
    return Qorv::InitStructRegistry::Init() && Qorv::PropertyObjectFactory::BuildPropertyListTable();
}

void StopBlockScope()
{
    Qorv::PropertyObjectFactory::FreePropertyListTable();
    Qorv::InitStructRegistry::Shutdown();
    StopLevelScope();
}

// The log's sink writes to stderr.
std::string CaptureLog(const std::function<void()>& load)
{
    // gtest allows one stderr capture at a time, so load must not start its own.
    testing::internal::CaptureStderr();
    load();
    return testing::internal::GetCapturedStderr();
}

std::string LabelTestName(const char* text, char gap)
{
    std::string name;
    for (const char* c = text; *c; ++c)
    {
        // The cast matters because isalnum is undefined for negative chars. "Max speed (m/s)"
        // gives "Max_speed__m_s_" with the gap '_' and "Maxspeedms" with 0.
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (gap)
            name += gap;
    }
    return name;
}

} // namespace QorvTest

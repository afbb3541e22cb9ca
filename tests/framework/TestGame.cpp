// The least game the framework's tests run on: every hook the framework calls,
// with plain values of its own and no behaviour beyond what a level needs. The
// game's own hooks are tested with the game.
#include "framework/hooks/GameSpecific.h"

#include "engine/core/containers/LinkedList.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/MallocAllocator.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/render/RenderSys.h"
#include "framework/script/Lua.h"

#include <algorithm>

namespace {

struct RegionSpec
{
    EMemRegion eRegion;
    unsigned int uSize;
    bool bMem1;
    bool bPools; // the four small-block pools
};

// Roomy regions: the tests load levels and fill pools, never against a budget.
const RegionSpec kRegions[kNumMemRegions] = {
    {kMemRegionCore, 0x1000000, false, true},        {kMemRegionGlobal, 0x40000, true, false},
    {kMemRegionLevel, 0x5000000, false, true},       {kMemRegionScratch, 0x800000, false, true},
    {kMemRegionPhysics, 0x800000, true, false},      {kMemRegionScripts, 0x400000, true, true},
    {kMemRegionMem1Graphics, 0x600000, true, false}, {kMemRegionMem1Level, 0xA00000, true, true},
    {kMemRegionMem1Core, 0x300000, true, false},
};
constexpr unsigned int kPoolBlockSizes[Qorv::Memory::kMaxPoolsPerRegion] = {16, 32, 48, 64};
constexpr unsigned int kPoolBlocks = 2000;
constexpr int kDynamicShadows = 16;
constexpr int kHighDetailShadows = 3;

Qorv::Memory::Token sListToken(Qorv::Memory::kScope, "TestGameLists", Qorv::Memory::kCategoryNone,
                               Qorv::Memory::kTokenFlagCPU);

} // namespace

const unsigned int GameSpecific::gu_MAX_BLOB_SHADOWS = 170;

void GameSpecific::GetInitializationParameters(SInitializationParameters& params)
{
    params = ::Game::InitializationParameters();
    params.miVideoSkipButton = 2;
}

void GameSpecific::SetupMemoryLayout()
{
    for (const RegionSpec& spec : kRegions)
    {
        unsigned int flags = Qorv::Memory::kRegionFlagReportFailure;
        if (spec.bMem1)
            flags |= Qorv::Memory::kRegionFlagMem1;
        SetupMemoryRegion(spec.eRegion, spec.uSize, alignof(void*), flags);
        for (unsigned int pool = 0; spec.bPools && pool < Qorv::Memory::kMaxPoolsPerRegion; ++pool)
            SetupMemoryRegionMemPool(spec.eRegion, pool, kPoolBlockSizes[pool], kPoolBlocks, true);
    }
}

void GameSpecific::PostInit()
{}
void GameSpecific::InitProductIDAndRating()
{}
const char* GameSpecific::GetProductID()
{
    return "TEST00001";
}
unsigned int GameSpecific::GetPacketTypeCount()
{
    return 8;
}
namespace QorvTest {
bool gbButtonsSwapped = false; // set by tests of the shell's button mapping
}

bool GameSpecific::AreButtonsSwapped()
{
    return QorvTest::gbButtonsSwapped;
}

void GameSpecific::OnShellInit()
{}

void GameSpecific::SetCurrentLuaControllerId(int)
{}

Qorv::AllocatorBase* GameSpecific::GetGlobalLinkedListAllocator()
{
    static Qorv::AllocatorBase* spAllocator = new Qorv::MallocAllocator<Qorv::LinkedList<void>::Node>(&sListToken);
    return spAllocator;
}

// The frame the framework's tests count their ticks in.
unsigned int GameSpecific::GetSimTickCap()
{
    return 2;
}
float GameSpecific::GetGameFrameLength()
{
    return 0.0333667f;
}
float GameSpecific::GetPhysicsFrameLength()
{
    return 0.0f;
}

void GameSpecific::GetWorldPhysicsParameters(PhysicsWorldInfo*)
{}

void GameSpecific::GetMaxCamerasAndViews(unsigned int& cameras, unsigned int& views)
{
    cameras = 16;
    views = 2;
}

unsigned int GameSpecific::GetNumUpdatePhases()
{
    return 1;
}

unsigned int GameSpecific::GetHudLayerMaxSprites(unsigned int layer)
{
    return layer == CHudManager::kLayer0 ? 256 : 64;
}

void GameSpecific::GetConversationButtons(unsigned int& skipLine, unsigned int& skipConversation)
{
    skipLine = 1;
    skipConversation = 2;
}

unsigned int GameSpecific::GetMaxGameObjectNodes()
{
    return 4000;
}
unsigned int GameSpecific::GetSoundPoolSize()
{
    return 0;
}

// 640 x 480 frames shown every second retrace, a 1,280 KB command FIFO and a
// 1,536 KB per-frame DMA arena, no initial back-face culling.
void GameSpecific::InitRenderContext()
{
    Qorv::RenderContextInit settings;
    settings.muWidth = 640;
    settings.muHeight = 480;
    settings.mbCullingEnabled = false;
    settings.muFifoSizeKB = 1280;
    settings.muDmaArenaSizeKB = 1536;
    settings.muFlipRetraceInterval = 2;
    RenderSys::SetShadowLimits(kDynamicShadows, kHighDetailShadows);
    RenderSys::CreateRenderContext(settings);
}

void GameSpecific::PreRenderQueued()
{}

void GameSpecific::ControlsUpdate()
{}
void GameSpecific::PostRender()
{}
void GameSpecific::LogRunEnd()
{}
bool GameSpecific::IsSavingEnabled()
{
    return Qorv::SaveDataManager::SavingIsEnabled();
}

namespace {
int siMoodLevel = 0;
} // namespace

// The level scripts set the mood; no heat drives it.
int GameSpecific::GetMoodLevel()
{
    siMoodLevel = std::clamp(siMoodLevel, 0, 4);
    return siMoodLevel;
}

void GameSpecific::SetMoodLevel(int level)
{
    siMoodLevel = level;
}

const char* GameSpecific::GetLoadingScreenFilename()
{
    return "";
}
void GameSpecific::OnLoadingScreenInit()
{}
void GameSpecific::OnLoadingScreenDone()
{}
void GameSpecific::PreLoadStream(bool)
{}
void GameSpecific::PostLoadStream(bool)
{}
void GameSpecific::PreInitPlacedObjects()
{}
void GameSpecific::PostInitPlacedObjects()
{}

// As a game would: the level's script sets the level up.
void GameSpecific::PostLevelLoad(bool)
{
    Lua::CallFunction("GBL_SetUpLevel");
}

void GameSpecific::FlushLevel(bool)
{}

void GameSpecific::JoinFailed(bool)
{}
void GameSpecific::NetworkGameLost()
{}
void GameSpecific::NetworkGameTimeout()
{}
void GameSpecific::NetworkLost(int)
{}
void GameSpecific::OnNetworkGameStart()
{}
void GameSpecific::PlayerLeft(unsigned short)
{}

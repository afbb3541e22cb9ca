/*
 * Gives the fuzz harnesses their common ground: one-time start-up of the game's memory and
 * factories, the table that ties names to bodies, and helpers for seeds, scratch files, the disc
 * root and the log. The start-up functions guard themselves, so they can be called before each
 * input. Memory has to be laid out before the other set-up, as the order in InitLikeTheGame shows.
 * DiscScope and LogWatch replace a process-wide setting and put the old one back, so nested ones
 * must end in reverse order.
 */
#include "fuzz/FuzzSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "fuzz/Harnesses.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace QorvFuzz {

// The work sits in the initialiser of a local static, which the language runs once, on the first
// call. The memory manager comes up before the property types, and the level region is made
// current last, so the set-up itself does not run under it.
void InitLikeTheGame()
{
    static const bool sbDone = [] {
        GameSpecific::SetupMemoryLayout();
        InitMemoryManager();
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::GameProperties::Init();
        Qorv::GfxProperties::Init();
        // Level data is read while the level region is the scope region.
        SetCurrentMemoryRegion(kMemRegionLevel);
        return true;
    }();
    (void)sbDone;
}

// Each factory is asked whether it is already set up, so repeated calls, or an earlier start-up by
// other code, do not initialise it twice.
void InitModelFactories()
{
    if (!Qorv::ShaderFactory::IsRegistered(Qorv::LambertShader::kId))
        Qorv::Shaders::Init(nullptr);
    if (!Qorv::AnimFactory::IsInitialized())
        Qorv::AnimFactory::Init(nullptr);
}

// Call it after the model has been released. It aborts rather than returning a result, because
// libFuzzer then reports the input as a crash and keeps it.
void CheckModelReleased()
{
    Qorv::WiiDmaResourceManager::FlushAllDmaResources();
    if (Qorv::Mesh::LoadingManager.GetCount() != 0 || !Qorv::ShaderData::smUpdateList.IsEmpty())
        std::abort();
}

// Built on the first call and kept until the process ends, so pointers into it stay valid. A new
// harness needs a row here besides its declaration in Harnesses.h. Rows that stop after the seeds
// take the defaults: no whole game started and no dictionary.
const std::vector<SHarness>& Harnesses()
{
    static const std::vector<SHarness> kHarnesses = {
        {"aud_stream", AudStream, AudStreamSeeds},
        {"collision", Collision, CollisionSeeds},
        {"command_line", CommandLine, CommandLineSeeds},
        {"conversation", Conversation, ConversationSeeds},
        {"cutscene", Cutscene, CutsceneSeeds},
        {"geometry", Geometry, GeometrySeeds},
        {"gfx_property", GfxProperty, GfxPropertySeeds},
        {"hierarchy", Hierarchy, HierarchySeeds},
        {"host_config", HostConfig, HostConfigSeeds},
        {"ini", Ini, IniSeeds},
        {"level", Level, LevelSeeds, true, LevelDictionary},
        {"lobby_announcement", LobbyAnnouncement, LobbyAnnouncementSeeds},
        {"lua", Lua, LuaSeeds},
        {"mesh", Mesh, MeshSeeds},
        {"mixer", Mixer, MixerSeeds},
        {"movie", Movie, MovieSeeds},
        {"net", Net, NetSeeds},
        {"property_list", PropertyList, PropertyListSeeds},
        {"render_object", RenderObject, RenderObjectSeeds},
        {"render_world", RenderWorld, RenderWorldSeeds},
        {"save", Save, SaveSeeds},
        {"shader_data", ShaderData, ShaderDataSeeds},
        {"shell_data", ShellData, ShellDataSeeds},
        {"scripted_input", ScriptedInput, ScriptedInputSeeds},
        {"sound_assets", SoundAssets, SoundAssetsSeeds},
        {"sound_bank", SoundBank, SoundBankSeeds},
        {"spline", Spline, SplineSeeds},
        {"sprite_metrics", SpriteMetrics, SpriteMetricsSeeds},
        {"stream", Stream, StreamSeeds},
        {"string_table", StringTable, StringTableSeeds},
        {"text_layout", TextLayout, TextLayoutSeeds},
        {"texture_dictionary", TextureDictionary, TextureDictionarySeeds},
        {"zip", Zip, ZipSeeds},
    };
    return kHarnesses;
}

// Compares the whole name, case included, so "Zip" does not find "zip".
const SHarness* FindHarness(const std::string& name)
{
    for (const SHarness& harness : Harnesses())
        if (name == harness.mpName)
            return &harness;
    return nullptr;
}

bool WriteDictionary(const std::vector<std::string>& words, const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    for (const std::string& word : words)
    {
        std::fputc('"', out);
        // Read as unsigned char so that a byte above 0x7F prints as two hex digits instead of a
        // sign-extended negative number. Quotes and backslashes are escaped too, as they have a
        // meaning in the format: a"b is written as "a\x22b".
        for (unsigned char c : word)
        {
            if (c >= ' ' && c <= '~' && c != '"' && c != '\\')
                std::fputc(c, out);
            else
                std::fprintf(out, "\\x%02X", c);
        }
        std::fputs("\"\n", out);
    }
    // Output is buffered, so a full disk may show only when the file is closed; that result
    // decides the return value.
    return std::fclose(out) == 0;
}

// Control 3 with payload 7, 8 gives 3, 7, 8; an empty payload gives the control byte alone.
std::vector<uint8_t> WithControl(uint8_t control, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(1 + payload.size());
    bytes.push_back(control);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// No terminator is added, and zero bytes inside the text are kept.
std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const std::string& ScratchDirectory(const char* harness)
{
    // Removed with everything in them when the process ends.
    struct SDirectories
    {
        ~SDirectories()
        {
            // The error code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ignored;
            for (const auto& entry : mByHarness)
                std::filesystem::remove_all(entry.second, ignored);
        }
        std::map<std::string, std::string> mByHarness;
    };
    static SDirectories sDirectories;
    // A new name gets an empty string here, which marks the directory as not yet made. References
    // to map entries survive later insertions, so the one returned stays valid.
    std::string& directory = sDirectories.mByHarness[harness];
    if (directory.empty())
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("qorv-fuzz-") + harness + "-XXXXXX")).string();
        // mkdtemp replaces the six X characters in the buffer itself, so pattern holds the real
        // path afterwards.
        if (!mkdtemp(&pattern[0]))
            std::abort();
        directory = pattern;
    }
    return directory;
}

DiscScope::DiscScope(const std::string& root)
{
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    const char* previous = Qorv::FileIO::GetDiscRoot();
    // Copied because the root is about to change. An empty string stands for no previous root, and
    // the destructor then restores nothing.
    mPrevious = previous ? previous : "";
    if (!Qorv::FileIO::SetDiscRoot(root.c_str()))
    {
        std::fprintf(stderr, "fuzz: %s cannot be the disc root\n", root.c_str());
        std::abort();
    }
}

DiscScope::~DiscScope()
{
    if (!mPrevious.empty())
        Qorv::FileIO::SetDiscRoot(mPrevious.c_str());
}

class LogWatch::Counter : public Qorv::Log::Sink
{
public:
    explicit Counter(unsigned int& problems) : muProblems(problems) {}
    void Write(Qorv::Log::ELevel level, const char*, const char*) override
    {
        // Counts levels up to and including kWarning and drops the text. Nothing is passed on to
        // the previous sink, so an outer LogWatch does not see what an inner one counts.
        if (level <= Qorv::Log::kWarning)
            ++muProblems;
    }

private:
    unsigned int& muProblems;
};

// mpCounter is declared before muProblems and so is made first. It only binds a reference then;
// the count is set to 0 before the sink is installed in the body.
LogWatch::LogWatch() : mpCounter(new Counter(muProblems))
{
    mpPrevious = Qorv::Log::SetSink(mpCounter.get());
}

LogWatch::~LogWatch()
{
    // Runs before the members are destroyed, so the log has let go of the counter by the time it
    // is deleted.
    Qorv::Log::SetSink(mpPrevious);
}

} // namespace QorvFuzz

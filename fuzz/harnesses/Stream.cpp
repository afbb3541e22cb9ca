// Loads random and mutated level streams. The first input byte picks the
// target: a whole ".stream" file through the loader (raw bytes, or a valid
// generated level with the input's bytes written over it), or an inflated
// asset or instance chunk straight into its reader. Nothing may crash, leak
// or read out of bounds, whatever the bytes.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/main/Game.h"
#include "framework/object/CGameObject.h"
#include "framework/sound/SoundManager.h"
#include "framework/windows/CSpriteBank.h"
#include "fuzz/Harnesses.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"
#include "tools/lib/gfx/SplineWriter.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/shell/ShellDataWriter.h"
#include "tools/lib/stream/GuideParamsWriter.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tools/lib/text/TableWriter.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace QorvFuzz {

namespace {

namespace Payloads = Qorv::Tools::AssetPayloads;

// Values of an input's first byte. Stream masks that byte with 3, so the targets must stay within
// 0 to 3, and renumbering them would send stored inputs to another target.
enum EControl : uint8_t
{
    kFile = 0,
    // What follows this byte is read in threes: two bytes of position, high byte first, and the
    // byte to write there.
    kMutatedFile = 1,
    // What follows is the chunk's content alone, without the file around it and without the
    // chunk's first word, which chunkBody cuts off the seeds.
    kAssetChunk = 2,
    // Stream has no case with this name: 3 is the one value left for its default branch, so a new
    // control value would need both a wider mask and a case there.
    kInstanceChunk = 3,
};

// A shell chunk of one page without objects (no sequence kinds needed).
std::vector<uint8_t> bareShellChunk()
{
    // The page's name "Only" is what shell objects put in "Starting Page" to open on it. Seeds
    // that ask for another name over this chunk, as the mech's attack menu does, start on a page
    // that it does not have.
    Qorv::Tools::ShellData::SChunk chunk;
    chunk.bankName = "Fuzz";
    // Array 0 holds a single empty frame, and the one page has no commands and both its ranges at
    // 0, so no other array or image is needed to make the payload complete.
    chunk.frameArrays = {{0, {Qorv::Tools::ShellData::SFrame()}}};
    chunk.pages = {{1, "Only", {}, {0, 0}, {0, 0}}};
    std::vector<uint8_t> payload;
    std::string error;
    Qorv::Tools::ShellData::Write(chunk, payload, error);
    return payload;
}

// One valid record of every asset type the game registers.
std::vector<std::pair<std::string, std::vector<uint8_t>>> everyAssetType()
{
    // The event sits at 0.5, halfway through the animation built below, whose last key is at 1.
    static const std::vector<Payloads::SAnimEvent> events = {{0.5f, 1, "Step"}};
    // Two keys make one track: the first keeps the default values at its default time, the second
    // lies at time 1 and one unit along the first axis.
    Qorv::Tools::SAnimKey start, end;
    end.time = 1.0f;
    end.position[0] = 1.0f;
    const std::vector<uint8_t> keyframes = Qorv::Tools::WriteAnimFile({{start, end}});
    // A mesh names the materials of its level, which come before it.
    Qorv::Tools::SCollisionObjectSource mesh;
    // Centre 0 and half extents 1 give a box from -1 to 1 on each axis. Its material index 0
    // points to the first name of the level's material list, "Dirt", so that list must keep at
    // least one entry.
    const float centre[3] = {0.0f, 0.0f, 0.0f}, halfExtents[3] = {1.0f, 1.0f, 1.0f};
    mesh.parts.push_back(Qorv::Tools::CollisionWriter::Box(centre, halfExtents, 0));
    Qorv::Tools::SSplineSource spline;
    spline.points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    // The order matters to the callers, which number the records as they come: "TEXTUREDICT" with
    // "rock" stands before the "TEXTUREREF" to "rock", and "COLLISIONMATERIALS" before
    // "COLLISIONMESH". With ids from 1, the text is 1, the materials are 9, the mesh is 10 and the
    // cutscene is 15. A new type belongs after what it refers to.
    return {
        {"TEXT", Payloads::Text("text")},
        {"LUA", Payloads::Lua("x = 1")},
        {"RENDEROB", Qorv::Tools::WriteBareRenderObjectFile()},
        {"RENDERWORLD", Qorv::Tools::WriteRenderWorldFile({})},
        {"TEXTUREDICT", Payloads::TextureDictionary({"rock"})},
        {"ANIM", Payloads::Anim(&events, keyframes)},
        {"SPLINE", Qorv::Tools::SplineWriter::Bytes(spline)},
        {"TEXTUREREF", Payloads::TextureRef("rock")},
        {"COLLISIONMATERIALS", Qorv::Tools::CollisionWriter::Materials({"Dirt", "Metal"})},
        {"COLLISIONMESH", Qorv::Tools::CollisionWriter::Mesh({mesh})},
        {"SOUNDREF", Qorv::Tools::SoundRecords::SoundRef(1)},
        {"AUDIOMARKERDATA", {}}, // no markers
        {"SHELLDATA", bareShellChunk()},
        {"SOUNDBANK", Qorv::Tools::BankWriter::SoundBankRecord("Missing", 0, {})},
        {"CUTSCENEDATA", Payloads::CutsceneData("C", 1, {"a"}, {{0, 1, 0.5f}})},
    };
}

// Adds the object half of the small level: a list of attached ids and one string table object. The
// table's name "Level" must match the file that discRoot writes as LANG/ENG/Level.tbl. The
// whole-level seed, the mutations and the two chunk seeds share this function.
void addObjects(Qorv::Tools::StreamWriter& writer)
{
    // The list is keyed by the id of its owner, 10, which is added next. It names 11 and 12, for
    // which no object is added here.
    writer.AddAttachedList(10, {11, 12});
    writer.AddObject(10, "CStringTable", "Table")
        .List("CStringTable", Qorv::Tools::PropertyListBuilder().String("Table Name", "Level"));
}

// A small valid level with a record of every asset type, for the mutations.
const std::vector<uint8_t>& validLevel()
{
    // Built once, on first use, and then kept, since it is needed again for each mutated input.
    // Callers get a const reference, and Stream overwrites a copy, so that one input's changes do
    // not reach the next.
    static const std::vector<uint8_t> file = [] {
        Qorv::Tools::StreamWriter writer;
        uint64_t id = 1;
        // The ids count up from 1 in the order of everyAssetType, so the level has the records 1
        // to 15 and a reference finds its target earlier in the file.
        for (const auto& asset : everyAssetType())
            writer.AddAsset(id++, asset.first, asset.second);
        addObjects(writer);
        return writer.Build();
    }();
    return file;
}

// The disc of the level: its string table, and the file to load.
const std::string& discRoot()
{
    // The directory is asked for at each call, but the string table is written only at the first:
    // the static flag keeps the result of that one write. A failed write stops the process,
    // because each later load would miss its table.
    const std::string& root = ScratchDirectory("stream");
    static const bool sbTable = [&root] {
        Qorv::Tools::TableWriter table;
        table.AddUtf8("LEVEL_NAME", "Fuzz");
        return Qorv::Tools::WriteDiscFile(root, "LANG/ENG/Level.tbl", table.Build());
    }();
    if (!sbTable)
        std::abort();
    return root;
}

// Writes the bytes as the level file and loads it from a disc mounted on that directory. The write
// has to come first, since the disc lists its files when it is mounted, and the disc stays mounted
// until the load has returned.
bool loadFile(const std::vector<uint8_t>& bytes)
{
    if (!Qorv::Tools::WriteDiscFile(discRoot(), "Fuzz.stream", bytes))
        std::abort();
    DiscScope disc(discRoot());
    // The second argument follows the parity of the size: 101 bytes pass true, 100 pass false.
    // Inputs thus reach both settings without spending a byte of their own on it, and the same
    // input gets the same setting each time.
    return Qorv::StreamHandler::LoadStream("Fuzz.stream", (bytes.size() & 1) != 0, true);
}

// Reads a bare chunk with the asset reader or the instance reader. The disc is mounted here too,
// because an object in the chunk can name a file, as the string table of addObjects does.
bool readChunk(const uint8_t* data, size_t size, bool assets)
{
    DiscScope disc(discRoot());
    // The reader gets a copy of exactly the input's length, which also gives Open the writable
    // memory it asks for. The copy lives until the function returns and so outlasts the stream
    // over it.
    std::vector<uint8_t> copy(data, data + size);
    Qorv::MemSerialData stream;
    // An empty chunk is passed as null with size 0, because data() of an empty vector has no
    // defined value.
    stream.Open(copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size()), nullptr);
    return assets ? Qorv::AssetHandler::HandleAssetChunk(stream)
                  : Qorv::StreamHandler::HandlePropertyObjectChunk(stream);
}

// Skips the unused first word that the writer puts in front of a chunk.
std::vector<uint8_t> chunkBody(const std::vector<uint8_t>& chunk)
{
    // The first word is four bytes long, so a chunk of 20 bytes leaves 16. The chunk must have at
    // least those four, which the writer's own chunks do.
    return std::vector<uint8_t>(chunk.begin() + 4, chunk.end());
}

} // namespace

// Runs one input through the loader in four stages: save the class-wide values that a load can
// change, load by the control byte, put the values back, and tear down what the load made.
// Whatever a loader newly keeps in static storage needs a place in the first and third stage, or
// one input would change the result of the next. Returns what the chosen loader reported; an input
// without a control byte is turned down before anything is set up.
bool Stream(const uint8_t* data, size_t size)
{
    // The static makes these registrations run once per process, at the first input, empty ones
    // included. They are left in place afterwards, unlike the managers below, which are set up and
    // shut down for each input.
    static const bool sbReady = [] {
        Qorv::PropertyListRegistrar::Init();
        Qorv::AnimFactory::Init(nullptr);
        Game::InitAssetHandlers();
        return true;
    }();
    (void)sbReady;
    if (size < 1)
        return false;
    // The string tables may already belong to a host process. Only when they are created here are
    // they shut down at the end; in the other case they are merely cleared.
    const bool ownTables = !Qorv::StringTableManager::IsInitialised();
    if (ownTables)
        Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG");
    // The id registry and the list manager start fresh for each input, so that ids of an earlier
    // level cannot answer a lookup. They are shut down in the opposite order.
    Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
    Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    const SoundManager::SBankBookkeeping sound =
        SoundManager::GetBankBookkeeping(); // a failed bank load turns sound off
    // Progress blocks fill the inventory's tables and unlocks: put them back.
    const CInventoryManager inventory = *CInventoryManager::Instance();
    // Saved next to the inventory because an initial-unlock block can change it as well; the seed
    // with "ResetLocks" is one that carries such a block.
    const bool initialUnlocks = InventoryParams::CParamBlockInitUnlockState::AreInitialUnlocksEnabled();
    // In a process whose object lists are up, what the load placed must not
    // stay listed for the next level's link walk: flush it as a level ends.
    const bool flushPlaced = CGameObject::GetPlacedList() && CGameObject::GetPlacedList()->IsEmpty() &&
                             CGameObject::GetManagedList() && CGameObject::GetManagedList()->IsEmpty();
    // A sprite bank staged by an earlier load points into assets that may be gone.
    CSpriteBank::ForgetStagedAssets();
    // The AI blocks' class-wide staging values and the hypnosis table: put them back.
    const bool countAsEnemy = CParamBlockAI_Base::sbStagedCountAsEnemy;
    // The lunge and dodge distances are staged in static members, so a block that leaves them out
    // could pick up those of the level before. The tuning seed contains both a block that sets
    // them and one that omits them.
    const float meleeLunge = CParamBlockAIHuman::sfStagedMeleeLungeDistance;
    const float dodge = CParamBlockAIHuman::sfStagedDodgeDistance;
    // Only the pointer is saved. A hypnosis table in the input may replace it, and that object is
    // gone after the purge, so the old pointer has to come back.
    CHypnosisBehaviors* const hypnosis = CHypnosisBehaviors::spInstance;
    // A sequence registers with the mission manager while it loads.
    CMissionSequence* const sequence = CMissionManager::GetMissionSequence();
    // Stays false unless a loader reports success, and is returned only after the whole teardown,
    // which runs for refused inputs as well.
    bool accepted = false;
    // The mask makes each possible first byte choose a target: 4 is a whole file like 0, and 7 is
    // an instance chunk like 3.
    switch (data[0] & 3)
    {
        case kFile:
            // All bytes after the control byte form the file, with no length or checksum added, so
            // a one-byte input loads an empty file.
            accepted = loadFile(std::vector<uint8_t>(data + 1, data + size));
            break;
        case kMutatedFile:
        {
            // Overwrite the valid level at positions and values the input picks.
            std::vector<uint8_t> file = validLevel();
            // Each group of three bytes overwrites one byte of the copy. The position is taken
            // modulo the file's size and so cannot leave it: in a file of 1000 bytes, the group 4,
            // 1, 9 gives 1025 % 1000 and writes 9 at 25. One or two bytes left at the end are
            // ignored.
            for (size_t i = 1; i + 2 < size; i += 3)
                file[((data[i] << 8) | data[i + 1]) % file.size()] = data[i + 2];
            // The top bit of the first position byte also cuts the file short. The last input byte
            // sets how much stays: 255 keeps all, 0 nothing, and 128 keeps 1000 * 128 / 255 = 501
            // of 1000 bytes. The cut comes after the overwrites, since they need a file that is
            // not empty.
            if (size > 1 && (data[1] & 0x80))
                file.resize(file.size() * data[size - 1] / 255);
            accepted = loadFile(file);
            break;
        }
        case kAssetChunk:
            accepted = readChunk(data + 1, size - 1, true);
            break;
        // Control value 3. A default rather than a named case, so that the switch covers what the
        // mask can yield.
        default:
            accepted = readChunk(data + 1, size - 1, false);
            break;
    }
    // From here on the saved values go back, whether the load was accepted or not: a load that
    // fails halfway can already have changed them.
    CParamBlockAI_Base::sbStagedCountAsEnemy = countAsEnemy;
    CParamBlockAIHuman::sfStagedMeleeLungeDistance = meleeLunge;
    CParamBlockAIHuman::sfStagedDodgeDistance = dodge;
    SoundManager::SetBankBookkeeping(sound);
    InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(initialUnlocks);
    // Decided before the load, when both lists were seen to exist and to be empty. Objects that a
    // host had already placed are thus left alone, and what is purged here came from this input.
    if (flushPlaced)
    {
        // The destruct list is locked around the purge and unlocked right after it, so the two
        // calls must stay a pair on each path through this block.
        CGameObject::LockDestructList(true);
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
    }
    // Instance chunks that the loader keeps are dropped before the registries that their ids
    // belong to are shut down.
    Qorv::StreamHandler::ClearStoredInstanceChunks();
    Qorv::UidListManager::Shutdown();
    Qorv::UidRegistry::Shutdown();
    // Assets are destroyed after the objects of the level have been purged, so that no purged
    // object still needs the asset it named.
    Qorv::AssetManager::Instance()->DestroyAll();
    // Called a second time, now after the assets are gone: this load may have staged pointers into
    // them, and the next load would start with them.
    CSpriteBank::ForgetStagedAssets();
    // Runs in both cases, also when a host owns the tables, so that the level's own table does not
    // stay behind.
    Qorv::StringTableManager::Instance()->Clear(false);
    if (ownTables)
        Qorv::StringTableManager::Shutdown();
    // The raster manager goes after the assets, since a shell chunk hands its texture dictionary
    // back to the manager when it is destroyed.
    Qorv::RasterManager::DestroyInstance();
    *CInventoryManager::Instance() = inventory;
    // These two pointers are put back late, after the purge and the destruction of assets, so that
    // nothing torn down above can leave its own value in them.
    CHypnosisBehaviors::spInstance = hypnosis;
    CMissionManager::SetMissionSequence(sequence);
    return accepted;
}

// Popup hints: params naming a window the level lacks, a plain hint, and one of
// each of the 31 catalogue classes, with their own figure where they have one.
std::vector<uint8_t> popupHints()
{
    using Qorv::Tools::PropertyListBuilder;
    // The 21 classes whose only list here is the base list "CPopupHint". They take the ids 302 to
    // 322 in this order. Each name must keep the 11-character prefix "CPopupHint_", which the
    // loops below cut off.
    const char* const plain[] = {
        "CPopupHint_ZethJump",
        "CPopupHint_WeaponSelector",
        "CPopupHint_DeepProbe",
        "CPopupHint_PKCarry",
        "CPopupHint_PKThrow",
        "CPopupHint_PKMenuActivate",
        "CPopupHint_PKHypnotize",
        "CPopupHint_PKBodySnatch",
        "CPopupHint_PKBrainBattle",
        "CPopupHint_ZethZapperFire",
        "CPopupHint_SaucerDisguise",
        "CPopupHint_SaucerAbductActivate",
        "CPopupHint_SaucerDeathRay",
        "CPopupHint_SaucerAbductTooHigh",
        "CPopupHint_SaucerAbductObject",
        "CPopupHint_SaucerHarvestHuman",
        "CPopupHint_GQRecharge",
        "CPopupHint_GQEnter",
        "CPopupHint_GQCharged",
        "CPopupHint_GQHeatBeamFire",
        "CPopupHint_GQHeatBeamAim",
    };
    // The ten classes that also have a list of their own, each paired with the one label written
    // into it. They take the ids 323 to 332, after the plain ones. A label must match the class's
    // spelling exactly, because it is the key of the value.
    const std::pair<const char*, const char*> own[] = {
        {"CPopupHint_Movement", "Completion: Distance Moved"},
        {"CPopupHint_CameraYaw", "Completion: Yaw Turn Amount"},
        {"CPopupHint_ZethJetpack", "Completion: Jetpack Time"},
        {"CPopupHint_IonMine", "Trigger: Time Before Display"},
        {"CPopupHint_Transmogrify", "Trigger: Weapon Percentage"},
        {"CPopupHint_WiiMoteSensor", "Trigger: Time Before Display"},
        {"CPopupHint_SaucerElevation", "Completion: Distance To Move"},
        {"CPopupHint_SaucerDrain", "Trigger: Health Percent Threshold"},
        {"CPopupHint_LandingPadHint", "Trigger: Time Before Display"},
        {"CPopupHint_GQEatHumans", "Trigger: Health Percent Threshold"},
    };
    // One set of rules shared by the 32 hints, so that they differ in class and own figure alone.
    // The display time override of -1 lies below any real time, and "HINT_SEED" is a tag that the
    // level's string table, with its single entry "LEVEL_NAME", does not hold.
    const PropertyListBuilder rules = PropertyListBuilder()
                                          .String("Stringtable Handle", "HINT_SEED")
                                          .Float("Redisplay Cooldown", 30)
                                          .Float("Min Display Time Override", -1)
                                          .Bool("Critical Hint", 0)
                                          .Bool("Critical Hint OnceOnly", 1)
                                          .Bool("Single Per Avatar Session", 1)
                                          .Bool("Should Always Display", 0);
    Qorv::Tools::StreamWriter writer;
    // Object 300 comes first and carries limits for the whole system: a time-out of 6, at least 1
    // on display and one showing at most. Its window name matches no object of this stream.
    writer.AddObject(300, "CPopupHintSystemParams", "SeedHintParams")
        .List("CPopupHintSystemParams", PropertyListBuilder()
                                            .String("Hint TextWindow Name", "NoSuchWindow")
                                            .Float("Hint TimeOut", 6)
                                            .Float("Hint Min Display Time", 1)
                                            .Int("Hint Max Display Times", 1));
    // The base class itself, with the same rules as the derived ones, so the stream has a hint
    // without any derived part.
    writer.AddObject(301, "CPopupHint", "SeedHint").List("CPopupHint", rules);
    uint64_t id = 302;
    for (const char* className : plain)
    {
        // The name is "Seed" and the class name without its first 11 characters:
        // "CPopupHint_ZethJump" becomes "SeedZethJump". Each hint thus gets a name of its own
        // within the stream.
        const std::string name = std::string("Seed") + (className + 11);
        writer.AddObject(id++, className, name.c_str()).List("CPopupHint", rules);
    }
    for (const auto& [className, label] : own)
    {
        const std::string name = std::string("Seed") + (className + 11);
        // Two lists for one object: the base rules, then a list under the class's own name with a
        // single figure. The 25 is used for distances, times and percentages alike.
        writer.AddObject(id++, className, name.c_str())
            .List("CPopupHint", rules)
            .List(className, PropertyListBuilder().Float(label, 25));
    }
    return writer.Build();
}

// Builds the starting inputs. Most are one whole level file each, named after the class they are
// about, with the control byte for a file in front; the last ones use the other three targets.
// Every group has its own writer, so ids may repeat between seeds but must be unique within one,
// unless a writer is built again with more objects.
std::vector<SSeed> StreamSeeds()
{
    std::vector<SSeed> seeds;
    uint64_t id = 1;
    // One file for each asset type, with nothing else around it, so a change in one input stays
    // within one reader. The ids go on counting across the files.
    for (const auto& asset : everyAssetType())
    {
        Qorv::Tools::StreamWriter writer;
        if (asset.first == "COLLISIONMESH")
            writer.AddAsset(id++, "COLLISIONMATERIALS", Qorv::Tools::CollisionWriter::Materials({"Dirt"}));
        // The mesh file holds two records: its materials take the next id and the mesh the one
        // after, so materials 10 and mesh 11. Material index 0 of the mesh is then "Dirt", the
        // single entry. The sound reference that follows gets 12.
        writer.AddAsset(id++, asset.first, asset.second);
        seeds.push_back({"asset-" + asset.first, WithControl(kFile, writer.Build())});
    }
    // The same level that mutated inputs start from, here as plain bytes, so it can be changed in
    // length and order and not only in place.
    seeds.push_back({"level", WithControl(kFile, validLevel())});
    // Physics params and a compound of boxes: the base object's record lies next to the
    // derived class's list name, which the base object must never take.
    Qorv::Tools::StreamWriter compound;
    // Used twice: as the whole list of the plain body, and as the base list of the compound, where
    // it stands for the first box of 1 by 1 by 1.
    const Qorv::Tools::PropertyListBuilder box =
        Qorv::Tools::PropertyListBuilder().Enum("Shape", 1).Vector("Box Size", 1, 1, 1);
    compound.AddObject(100, "CPhysicsParams", "Plain").List("CPhysicsParams", box);
    // The base list must be written before the derived one. The derived list says there are two
    // boxes and gives the size of the second, 1 by 2 by 3; the first comes from the base list.
    compound.AddObject(101, "CMultipleBoxesPhysicsParams", "Boxes")
        .List("CPhysicsParams", box)
        .List("CMultipleBoxesPhysicsParams",
              Qorv::Tools::PropertyListBuilder().Int("Number of boxes", 2).Vector("Second Box Size", 1, 2, 3));
    seeds.push_back({"object-CMultipleBoxesPhysicsParams", WithControl(kFile, compound.Build())});
    // Prop tuning blocks: the second omits the values the first leaves in the class's scratch.
    Qorv::Tools::StreamWriter props;
    // A body of 4 by 2 by 3, with three different sides, so that swapped axes would show. It has
    // id 20 and comes before the block that names it.
    props.AddObject(20, "CPhysicsParams", "Body")
        .List("CPhysicsParams", Qorv::Tools::PropertyListBuilder().Enum("Shape", 1).Vector("Box Size", 4, 2, 3));
    // Sets a BOOL, an enum, a number and a reference, so that there is something of each kind to
    // be left over for the next block.
    props.AddObject(21, "CParamBlockProp", "BarrelParams")
        .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder()
                                     .Bool("Die in water", 0)
                                     .Enum("Carryable by Zeth Min Level", 2)
                                     .Float("Interactable Local Yaw", 270)
                                     .Instance("Physics Params", 20));
    // Must stay behind the barrel's block: the point is that it gives only the health, 40, and
    // must not inherit the yaw or the body reference of the block read just before it.
    props.AddObject(22, "CParamBlockProp", "CrateParams")
        .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder().Float("Max Health", 40));
    seeds.push_back({"object-CParamBlockProp", WithControl(kFile, props.Build())});
    // Prop archetypes: one whole, one without its block, one with a designer type past the table.
    Qorv::Tools::StreamWriter archetypes;
    // This writer is used for three seeds. Build is called after each group of objects, and what
    // follows is added to the same level, so each later seed contains the earlier one.
    archetypes.AddObject(30, "CParamBlockProp", "BarrelParams")
        .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder().Float("Max Health", 40));
    archetypes.AddObject(31, "CAnimObjectArchetype", "BarrelLook");
    // The complete one: its block 30 and its look 31 were added before it, and its designer type
    // is 6, while the last archetype of this group uses 99.
    archetypes.AddObject(32, "CPropArchetype", "BarrelType")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 30)
                                    .Instance("Anim Object Archetype Name", 31)
                                    .Enum("Designer Type", 6));
    // Only the look is given. As it is read after a complete archetype, a block reference left
    // over from that one would make it look complete.
    archetypes.AddObject(33, "CPropArchetype", "NoBlock")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder().Instance("Anim Object Archetype Name", 31));
    // Like the complete archetype in both references, so the type of 99 is the single difference
    // between them.
    archetypes.AddObject(34, "CPropArchetype", "OddType")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 30)
                                    .Instance("Anim Object Archetype Name", 31)
                                    .Enum("Designer Type", 99));
    // The level so far holds the objects 30 to 34. Objects added below do not change the bytes
    // already stored in this seed.
    seeds.push_back({"object-CPropArchetype", WithControl(kFile, archetypes.Build())});
    // A group of two archetypes and a block (skipped), and a group with nothing attached.
    archetypes.AddAttachedList(40, {32, 30, 34});
    // The list of members was attached to id 40 just before. The parameter block 30 sits between
    // the two archetypes 32 and 34, so skipping it must not end the walk over the list.
    archetypes.AddObject(40, "CPropArchetypeGroup", "Barrels");
    // No attached list is added for 41, which is different from one that is present and empty.
    archetypes.AddObject(41, "CPropArchetypeGroup", "Empty");
    seeds.push_back({"object-CPropArchetypeGroup", WithControl(kFile, archetypes.Build())});
    // Locators: the labels with leading blanks, a group to resolve, and one lacking
    // the string and BOOLs that the class's scratch keeps from the one before.
    const float at[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 0.5f, 3}};
    // The matrix has unit axes and puts the barrel at 7, 0.5, 3. The blank before "Chance to
    // Appear" and "Force Init Spawn" belongs to the label; trimming it would write a property that
    // the class does not ask for.
    archetypes.AddObject(50, "CLocatorProp", "Barrel1")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", at))
        .List("CLocatorProp", Qorv::Tools::PropertyListBuilder()
                                  .String("Prop Name", "Barrel1")
                                  .Instance("Prop Archetype Name", 32)
                                  .Float(" Chance to Appear", 1)
                                  .Bool(" Force Init Spawn", 1)
                                  .Bool("Keep Locator Script Referable", 1)
                                  .Bool("Preserve Pos Rot on Despawn", 1));
    // Names the group 40 where the first locator names an archetype, so the group has to be
    // resolved to a member. The parameter block 30 stands in for a navigation mesh, and there is
    // no placement list, so the position is left to the default.
    archetypes.AddObject(51, "CLocatorProp", "Barrel2")
        .List("CLocatorProp", Qorv::Tools::PropertyListBuilder()
                                  .Instance("Prop Archetype Name", 40)
                                  .Instance(" Navigation Mesh", 30)
                                  .Float(" Chance to Appear", 0.5f));
    // Gives the chance alone. It must be the last of the three, since it shows whether the
    // archetype, the name or the BOOLs of the locators before it are carried over.
    archetypes.AddObject(52, "CLocatorProp", "Nothing")
        .List("CLocatorProp", Qorv::Tools::PropertyListBuilder().Float(" Chance to Appear", 1));
    seeds.push_back({"object-CLocatorProp", WithControl(kFile, archetypes.Build())});
    // AI humans: a civilian archetype, one without its block, and a locator placing a human.
    Qorv::Tools::StreamWriter humans;
    // A new level for the AI seeds with ids of its own from 70. The order of adding is not the
    // order of ids: what an archetype names is added before the archetype.
    humans.AddObject(70, "CParamBlockProp", "CivilianParams")
        .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder().Float("Max Health", 30));
    humans.AddObject(71, "CAnimObjectArchetype", "CivilianLook");
    // The AI block with values for its base class only. The threshold of 40 lies below the
    // greatest fear of 100, so it can be reached.
    humans.AddObject(75, "CParamBlockAIHuman", "CivilianAI")
        .List("CParamBlockAI_Base", Qorv::Tools::PropertyListBuilder()
                                        .Enum("Faction", 0)
                                        .Float("Identify Range", 15)
                                        .Float("Max Fear", 100)
                                        .Float("Fear Flee Threshold", 40));
    // An object without any property list, so all of its values come from the class. It is named
    // three times below.
    humans.AddObject(76, "CParamBlockBehavior_Wander", "Stroll");
    // Two lists: the prop half names the block and the look, the AI half names the AI block 75 and
    // puts the same wander block 76 into the three behaviour slots. One object shared by several
    // slots must survive the release of each of them.
    humans.AddObject(72, "CAIArchetype", "CivilianType")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 70)
                                    .Instance("Anim Object Archetype Name", 71)
                                    .Enum("Designer Type", 2))
        .List("CAIArchetype", Qorv::Tools::PropertyListBuilder()
                                  .Instance("Param Block AI Name", 75)
                                  .Instance("Behavior Param Block", 76)
                                  .Instance("Combat Behavior", 76)
                                  .Instance("Gorbo Combat Behavior", 76));
    // Has neither a prop block nor an AI list; the look is all it names.
    humans.AddObject(73, "CAIArchetype", "NoBlock")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder().Instance("Anim Object Archetype Name", 71));
    // Names the prop block 70 in the slot for an AI block. The id exists but its class is wrong,
    // which is a different case from an id that is missing.
    humans.AddObject(77, "CAIArchetype", "PropAsAI")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 70)
                                    .Instance("Anim Object Archetype Name", 71))
        .List("CAIArchetype", Qorv::Tools::PropertyListBuilder().Instance("Param Block AI Name", 70));
    // Places the complete archetype 72 with the chance at 1 and the spawn forced, so the level
    // makes a human instead of only describing one. The matrix is the one used for the barrel
    // above.
    humans.AddObject(74, "CLocatorProp", "Dummy1")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", at))
        .List("CLocatorProp", Qorv::Tools::PropertyListBuilder()
                                  .String("Prop Name", "Dummy1")
                                  .Instance("Prop Archetype Name", 72)
                                  .Float(" Chance to Appear", 1)
                                  .Bool(" Force Init Spawn", 1));
    seeds.push_back({"object-CAIArchetype", WithControl(kFile, humans.Build())});
    // Walking bosses: a boss block naming its zone and loops (one reference of the wrong class), a rock-star
    // block with boss rows, an archetype and locator making the rock star, and a boss free zone.
    Qorv::Tools::StreamWriter bosses;
    // The axes have length 4 and the position is 20 along the last axis. The boss free zone at the
    // end of this group is the one object that uses it.
    const float freeAt[4][3] = {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {0, 0, 20}};
    // The prop half of the boss, with a health of 300. The archetype "StarType" refers to it by
    // its id 240.
    bosses.AddObject(240, "CParamBlockProp", "BossProp")
        .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder().Float("Max Health", 300));
    bosses.AddObject(241, "CAnimObjectArchetype", "BossLook");
    // Used by both bosses as their melee damage, and on purpose also in slots where a sound is
    // expected.
    bosses.AddObject(242, "CParamBlockStunAndDamage", "BossBlow");
    bosses.AddObject(243, "CSoundSingleArchetype", "BossHum");
    // The taunt delays are in the wrong order, at least 5 and at most 1. The melee sound names the
    // damage block 242, while the ambient and water sounds share the real sound 243, so a good
    // reference stands beside a bad one.
    bosses.AddObject(244, "CParamBlockHumanoidBoss", "BossAI")
        .List("CParamBlockAIHuman", Qorv::Tools::PropertyListBuilder().Float("Melee Time", 0))
        .List("CParamBlockHumanoidBoss", Qorv::Tools::PropertyListBuilder()
                                             .Instance("Melee Stun and Damage", 242)
                                             .Float("Melee Zone Offset", -3)
                                             .Float("Min Taunt Delay", 5)
                                             .Float("Max Taunt Delay", 1)
                                             .Instance("Melee Sound Arch", 242)
                                             .Instance("Ambient Sound Arch", 243)
                                             .Instance("Water Sound Arch", 243));
    // The rock star's references name objects of the wrong kinds (a sound for
    // its guitar, a zone for its beam), its times are 0 and its bones absent.
    bosses.AddObject(245, "CParamBlockAIRockstar", "StarAI")
        .List("CParamBlockHumanoidBoss", Qorv::Tools::PropertyListBuilder()
                                             .Instance("Melee Stun and Damage", 242)
                                             .Float("Melee Zone Offset", 2))
        .List("CParamBlockAIRockstar", Qorv::Tools::PropertyListBuilder()
                                           .Int("Heat Beam Attach Bone Index", 999)
                                           .Instance("Heat Beam Params", 242)
                                           .Float("HB Max Yaw Rate (deg/sec)", -90)
                                           .Float("Regen Time", 0)
                                           .Instance("Regen Looping Sound", 242)
                                           .Instance("Guitar Visual Arch", 243)
                                           .Int("Guitar Attach Bone Index", -4)
                                           .Instance("Special Bash Stun and Damage", 243)
                                           .Float("Guitar Attack Time", 0)
                                           .Instance("Guitar Attack Stun and Damage", 242));
    // The two animations are ids without a record: this stream has no asset at all. The object
    // itself is not named by the archetype below, which uses the plain look 241.
    bosses.AddObject(249, "CAnimObjectRockstarArchetype", "StarLook")
        .List("CAnimObjectRockstarArchetype",
              Qorv::Tools::PropertyListBuilder().Asset("Bash Anim", 0x77).Asset("Rockback Partial", 0x78));
    // Values at the ends of their range: a negative distance, and a health of 1e30 that no real
    // boss has.
    bosses.AddObject(250, "CParamBlockBehavior_Rockstar", "StarBattle")
        .List("CParamBlockBehavior_Rockstar",
              Qorv::Tools::PropertyListBuilder().Float("Bash Range", -3).Float("Mega Bash Health", 1e30f));
    // Joins the prop block 240, the look 241 and the rock star's block 245. The behaviour block
    // just above is not named, so the archetype has no battle behaviour of its own.
    bosses.AddObject(246, "CAIArchetype", "StarType")
        .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Param Block Prop Name", 240)
                                    .Instance("Anim Object Archetype Name", 241))
        .List("CAIArchetype", Qorv::Tools::PropertyListBuilder().Instance("Param Block AI Name", 245));
    // Forces the spawn with a chance of 1, so loading this stream goes on to build the rock star
    // from the odd values above.
    bosses.AddObject(247, "CLocatorProp", "Star1")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", at))
        .List("CLocatorProp", Qorv::Tools::PropertyListBuilder()
                                  .String("Prop Name", "Star1")
                                  .Instance("Prop Archetype Name", 246)
                                  .Float(" Chance to Appear", 1)
                                  .Bool(" Force Init Spawn", 1));
    // Its shape is given through the list of CTriggerZone, and there is no list under the class's
    // own name. The matrix stretches the zone by 4 on each axis.
    bosses.AddObject(248, "CBossFreeZone", "FreeZone")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", freeAt))
        .List("CTriggerZone", Qorv::Tools::PropertyListBuilder().Enum("Shape", 1));
    seeds.push_back({"object-CParamBlockHumanoidBoss", WithControl(kFile, bosses.Build())});
    // AI tuning: a soldier block with the staged values, a civilian that omits
    // them (and types one property wrongly), and a block with every sight range 0.
    Qorv::Tools::StreamWriter tuning;
    // Read first, because it fills the staged values for counting as an enemy, lunging and
    // dodging. The shot counts are reversed, with 0 as the least and -3 as the most.
    tuning.AddObject(90, "CParamBlockAIHuman", "SoldierAI")
        .List("CParamBlockAI_Base", Qorv::Tools::PropertyListBuilder()
                                        .Bool("Count as Enemy", 1)
                                        .Enum("Faction", 1)
                                        .Float("Visibility Angle (degrees)", 45)
                                        .Float("Identify Range", 20)
                                        .Int("Min Consecutive Shots", 0)
                                        .Int("Max Consecutive Shots", -3))
        .List("CParamBlockAIHuman", Qorv::Tools::PropertyListBuilder()
                                        .Float("Melee Lunge Distance", 2)
                                        .Float("Melee Lunge Time", 2)
                                        .Float("Dodge Distance", 3));
    // Writes "Peripheral Range" as an integer, where the block below writes it as a number with a
    // fraction; that is the wrongly typed property. The enemy flag and the lunge and dodge
    // distances are missing, so values of the soldier would show up here.
    tuning.AddObject(91, "CParamBlockAIHuman", "CivilianAI")
        .List("CParamBlockAI_Base",
              Qorv::Tools::PropertyListBuilder().Int("Peripheral Range", 20).Float("Identify Range", 15))
        .List("CParamBlockAIHuman", Qorv::Tools::PropertyListBuilder().Float("Dodge Time", 0));
    // An object of the base class itself. With its three ranges at 0, code that divides by a range
    // or compares two of them meets its limit case.
    tuning.AddObject(92, "CParamBlockAI_Base", "BlindAI")
        .List("CParamBlockAI_Base", Qorv::Tools::PropertyListBuilder()
                                        .Float("Awareness Range", 0)
                                        .Float("Peripheral Range", 0)
                                        .Float("Identify Range", 0));
    seeds.push_back({"object-CParamBlockAIHuman", WithControl(kFile, tuning.Build())});
    // Voice lines: one with an attacking record the melee record takes over, one
    // naming a sound; behaviour blocks: a random pick between a wander block and
    // nothing, one naming a voice block; a hypnosis table with a level of the wrong class.
    Qorv::Tools::StreamWriter voices;
    // A behaviour block that the voice blocks below use as a sound. It also serves the second seed
    // of this writer, where it is a proper choice.
    voices.AddObject(100, "CParamBlockBehavior_Wander", "Stroll");
    // The attacking record has a chance of 80 and a least delay of 1, but its sound 100 is a
    // wander block. The last label belongs to another record, which gets a chance and no sound.
    voices.AddObject(101, "CParamBlockHumanSounds", "CivilianSounds")
        .List("CParamBlockHumanSounds", Qorv::Tools::PropertyListBuilder()
                                            .Instance("Attacking Sound Arch", 100)
                                            .Float("Attacking Chance", 80)
                                            .Float("Attacking Min Delay", 1)
                                            .Float("Brain Battle Zeth Lost Chance", 10));
    // Names only the melee sound, so the attacking record of this block gets nothing written to it
    // directly.
    voices.AddObject(102, "CParamBlockHumanSounds", "SoldierSounds")
        .List("CParamBlockHumanSounds", Qorv::Tools::PropertyListBuilder().Instance("Melee Sound Arch", 100));
    // Built now with the voice blocks only. The same writer gets the behaviour blocks further down
    // and is then built again, so 100 to 102 are in both seeds.
    seeds.push_back({"object-CParamBlockHumanSounds", WithControl(kFile, voices.Build())});
    // AI animation archetypes: types listed twice, a transition type, the rag
    // doll, an animation naming no asset and a misspelt label.
    Qorv::Tools::StreamWriter humanAnims;
    // The interactable types 1 and 2 and the fifth transition are all set to 3, so one type is
    // claimed three times. Neither animation id has a record in this stream.
    humanAnims.AddObject(110, "CAnimObjectAIArchetype", "HumanAnims")
        .List("CAnimObjectAIArchetype", Qorv::Tools::PropertyListBuilder()
                                            .Asset("Idle Anim", 0x7A10000000FFull)
                                            .Asset("Surprise Anim 2", 0x7A10000000FEull)
                                            .Int("Interactable Type 1", 3)
                                            .Int("Interactable Type 2", 3)
                                            .Int("Interactable Transition 5 Type", 3)
                                            .Bool("Enable Rag Doll", 1));
    // No list at all, after an archetype that set several roles, so the roles must come from the
    // class and not from the one before.
    humanAnims.AddObject(111, "CAnimObjectAIArchetype", "PlainAnims");
    seeds.push_back({"object-CAnimObjectAIArchetype", WithControl(kFile, humanAnims.Build())});
    // The chance of 0.3 for the wander block leaves 0.7 for the case without a behaviour, as no
    // second choice is named.
    voices.AddObject(103, "CParamBlockBehavior_Random", "Maybe")
        .List("CParamBlockBehavior_Random",
              Qorv::Tools::PropertyListBuilder().Float("Choice 1 Chance", 0.3f).Instance("Choice 1", 100));
    // The first choice is the voice block 101, which is no behaviour. The second is the random
    // block above, so one random pick leads to another.
    voices.AddObject(104, "CParamBlockBehavior_Random", "Odd")
        .List("CParamBlockBehavior_Random",
              Qorv::Tools::PropertyListBuilder().Instance("Choice 1", 101).Instance("Choice 2", 103));
    // Level 0 is a wander block, level 1 a random block, level 2 is left out and level 3 names a
    // voice block, which is the wrong class. Stream saves and restores the table's static instance
    // because of objects like this one.
    voices.AddObject(105, "CHypnosisBehaviors", "Hypnosis")
        .List("CHypnosisBehaviors", Qorv::Tools::PropertyListBuilder()
                                        .Instance("Level 0", 100)
                                        .Instance("Level 1", 103)
                                        .Instance("Level 3", 101));
    seeds.push_back({"object-CParamBlockBehavior_Random", WithControl(kFile, voices.Build())});
    // Wander blocks: every property, then one with only some (the rest keep their defaults).
    Qorv::Tools::StreamWriter wander;
    // All six properties with values that agree with each other: the least time of 2 is below the
    // greatest of 3.
    wander.AddObject(110, "CParamBlockBehavior_Wander", "Stroll")
        .List("CParamBlockBehavior_Wander", Qorv::Tools::PropertyListBuilder()
                                                .Float("Wander Chance", 0.5f)
                                                .Float("Wander Radius", 6)
                                                .Float("Human Interact Chance", 1)
                                                .Float("Human Interact Min Time", 2)
                                                .Float("Human Interact Max Time", 3)
                                                .Bool("Run", 0));
    // Gives the least time of 5 without a greatest one, so it has to fit with whatever default the
    // class has for the other end.
    wander.AddObject(111, "CParamBlockBehavior_Wander", "Jog")
        .List("CParamBlockBehavior_Wander",
              Qorv::Tools::PropertyListBuilder().Float("Human Interact Min Time", 5).Bool("Run", 1));
    seeds.push_back({"object-CParamBlockBehavior_Wander", WithControl(kFile, wander.Build())});
    // Rumble: a one-shot and a sequence that load, and one of each that its check refuses.
    Qorv::Tools::StreamWriter rumble;
    // The level of 0.8 drops to 0.5 and is held for 0.2, so this rumble has a length of its own.
    rumble.AddObject(60, "CVibration", "Buzz")
        .List("CVibration", Qorv::Tools::PropertyListBuilder()
                                .Int("Priority", 2)
                                .Float("Level", 0.8f)
                                .Float("Sustain Level", 0.5f)
                                .Float("Sustain Duration", 0.2f));
    // The same priority and level as the one above, but without any duration, which is what sets
    // the two apart.
    rumble.AddObject(61, "CVibration", "Silent")
        .List("CVibration", Qorv::Tools::PropertyListBuilder().Int("Priority", 2).Float("Level", 0.8f));
    // Three phases with loop counts 1, 2 and 1, each with one duration: the attack of the leading
    // phase, the sustain of the middle one and the release of the trailing one.
    rumble.AddObject(62, "CVibrationSequence", "Beam")
        .List("CVibrationSequence", Qorv::Tools::PropertyListBuilder()
                                        .Int("Priority", 1)
                                        .Int("Leading Loop Count", 1)
                                        .Float("Leading Attack Duration", 0.1f)
                                        .Int("Sustained Loop Count", 2)
                                        .Float("Sustained Sustain Duration", 0.3f)
                                        .Int("Trailing Loop Count", 1)
                                        .Float("Trailing Release Duration", 0.2f));
    // The middle phase has a level but a loop count of 0, so nothing is left to play between the
    // leading and trailing phases.
    rumble.AddObject(63, "CVibrationSequence", "NoSustain")
        .List("CVibrationSequence",
              Qorv::Tools::PropertyListBuilder().Int("Sustained Loop Count", 0).Float("Sustained Level", 1));
    seeds.push_back({"object-CVibration", WithControl(kFile, rumble.Build())});
    // Player cameras: a player block over its boom list, one with nothing set, a transition block.
    Qorv::Tools::StreamWriter cameras;
    // The boom values go into the list of the base class and the rest into the class's own. The
    // offset is 2 along the second axis.
    cameras.AddObject(70, "CParamBlockCameraPlayer", "CameraPlayerParams")
        .List("CParamBlockCameraBoom",
              Qorv::Tools::PropertyListBuilder().Float("Boom Pitch (degrees)", 20).Float("Boom Length", 4))
        .List("CParamBlockCameraPlayer", Qorv::Tools::PropertyListBuilder()
                                             .Float("FOV (degrees)", 60)
                                             .Bool("Dampen Transition", 0)
                                             .Float("Transition Time", 0.5f)
                                             .Vector("Max Anchor Offset", 0, 2, 0));
    // Follows a complete block, so values staged by that one would be noticed here.
    cameras.AddObject(71, "CParamBlockCameraPlayer", "Bare");
    // Sets the same label, "Transition Time", as the player block does, but under another class
    // name. A value is found by list and label together.
    cameras.AddObject(72, "CParamBlockCameraTransition", "CameraTransitionParams")
        .List("CParamBlockCameraTransition", Qorv::Tools::PropertyListBuilder().Float("Transition Time", 1));
    seeds.push_back({"object-CParamBlockCameraPlayer", WithControl(kFile, cameras.Build())});
    // The alien's tuning block: one with every reference it needs and values its
    // load converts (a throw angle past 90, equal landing speeds), and one lacking them.
    Qorv::Tools::StreamWriter zeth;
    // Two model records with the same bytes but different ids, so front and back shield are
    // separate assets and a mix-up of the two could be told apart.
    zeth.AddAsset(80, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    zeth.AddAsset(81, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    zeth.AddObject(82, "CPhysicsParams", "ZethBody");
    zeth.AddObject(83, "CAnimObjectArchetype", "JetpackArch");
    zeth.AddObject(84, "CCompositeEffectArchetype", "JetFlame");
    // The projectile's look, which needs at least an effect; it takes the jet flame 84. It must
    // exist for the bullet below, whose two looks both name it.
    zeth.AddObject(89, "CParamBlockSimpleProjectileFX", "BulletFX")
        .List("CParamBlockSimpleProjectileFX", Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 84));
    // Normal and final bullet share the look 89. This one archetype then fills the three bullet
    // slots of the alien's block.
    zeth.AddObject(85, "CMindBulletArchetype", "ExtractBullet")
        .List("CMindBulletArchetype", Qorv::Tools::PropertyListBuilder()
                                          .Instance("Simple Proj. FX- Normal Bullet", 89)
                                          .Instance("Simple Proj. FX- Final Bullet", 89));
    zeth.AddObject(90, "CMeshArchetype", "TargetLook");
    // No other object here refers to id 91. The brain battle block finds it by its name, so the
    // name must be kept as it is.
    zeth.AddObject(91, "CWiiBrainBattleParamsPerHud", "PerHudBrainBattleParams");
    // One mesh archetype serves the three targets. Leaving out any of the three would make this
    // block fail and with it the alien's block that names it.
    zeth.AddObject(86, "CWiiBrainBattleParams", "BrainBattleParams")
        .List("CWiiBrainBattleParams", Qorv::Tools::PropertyListBuilder()
                                           .Float("Target Radius", 0.5f)
                                           .Instance("Target Mesh Arch- Transmogrify", 90)
                                           .Instance("Target Mesh Arch- Hypnotize", 90)
                                           .Instance("Target Mesh Arch- Bodysnatch", 90));
    // The complete block. The throw angle of 120 is past 90, and both falling speeds are 3, so the
    // range between them is 0. The objects it names were added earlier, some with higher ids than
    // its own, which is fine because references go by id.
    zeth.AddObject(87, "CParamBlockZeth", "ZethParams")
        .List("CParamBlockZeth", Qorv::Tools::PropertyListBuilder()
                                     .Instance("Physics Param Block", 82)
                                     .Instance("Jetpack AnimArchetype", 83)
                                     .Instance("Jetpack EffectArchetype", 84)
                                     .Instance("Jetpack Shimmer EffectArchetype", 84)
                                     .Color("Player 2 Color", 255, 0, 255, 255)
                                     .Float("PK Target Cone Angle (deg)", 30)
                                     .Float("PK Throw Angle", 120)
                                     .Asset("Shield Front", 80)
                                     .Asset("Shield Back", 81)
                                     .Float("Abduction Cone Angle (deg)", 25)
                                     .Vector("PK Attach Rot Snatched", 0, 90, 0)
                                     .Instance("Extract MindBullet Param Block", 85)
                                     .Instance("Bodysnatch MindBullet Param Block", 85)
                                     .Instance("Hypnotize MindBullet Param Block", 85)
                                     .Instance("Brain Battle Params", 86)
                                     .Int("Max DNA (Capacity)", 50)
                                     .Float("Land- Min Falling Speed", 3)
                                     .Float("Land- Max Falling Speed", 3));
    // Names none of the needed objects and sets the walk rate to 0. It is read second, so
    // references of the complete block must not fill its gaps.
    zeth.AddObject(88, "CParamBlockZeth", "Bare")
        .List("CParamBlockZeth", Qorv::Tools::PropertyListBuilder().Float("Anim Walk Rate", 0));
    seeds.push_back({"object-CParamBlockZeth", WithControl(kFile, zeth.Build())});
    // The brain battle's blocks: a whole one with its per-HUD block by name and
    // every output, and one without its target meshes (refused at link).
    Qorv::Tools::StreamWriter battle;
    battle.AddObject(110, "CMeshArchetype", "TargetLook");
    battle.AddObject(111, "CCompositeEffectArchetype", "TargetPop");
    battle.AddObject(112, "CSoundSingleArchetype", "BattleHum");
    // Has a level and a length, so it is a rumble that can load; the hit slot of the complete
    // block names it.
    battle.AddObject(113, "CVibration", "HitBuzz")
        .List("CVibration", Qorv::Tools::PropertyListBuilder().Float("Level", 1).Float("Sustain Duration", 0.1f));
    // Two values for the plane, then five for each of three levels, 17 in all. The builder is a
    // variable because the loop below goes on adding to it.
    Qorv::Tools::PropertyListBuilder perHud;
    perHud.Float("Cam-To-Targ Plane Dist %", 0.5f).Float("Plane Min Dist", 2);
    // The level's number is the end of the label: level "0" gives "Speed Clip Lv0", "Accel
    // Normalizer Lv0" and so on. The three levels get the same figures.
    for (const char* level : {"0", "1", "2"})
        perHud.Float(std::string("Speed Clip Lv") + level, 3)
            .Float(std::string("Accel Normalizer Lv") + level, 4)
            .Float(std::string("Velocity Mod Lv") + level, 0.98f)
            .Float(std::string("Cluster Radius Lv") + level, 0.5f)
            .Float(std::string("Switch Interval Lv") + level, 1);
    // The name, and not the id 114, is how the battle block reaches this object.
    battle.AddObject(114, "CWiiBrainBattleParamsPerHud", "PerHudBrainBattleParams")
        .List("CWiiBrainBattleParamsPerHud", perHud);
    // Fills the three target meshes, the effect, the three sounds and the rumble. The sounds share
    // one archetype, so one object is held through several references.
    battle.AddObject(115, "CWiiBrainBattleParams", "BrainBattleParams")
        .List("CWiiBrainBattleParams", Qorv::Tools::PropertyListBuilder()
                                           .Float("Target Radius", 0.5f)
                                           .Instance("Target Mesh Arch- Transmogrify", 110)
                                           .Instance("Target Mesh Arch- Hypnotize", 110)
                                           .Instance("Target Mesh Arch- Bodysnatch", 110)
                                           .Instance("Effect Arch- Target Destruction", 111)
                                           .Instance("Sound Arch- Brain Battle Loop", 112)
                                           .Instance("Sound Arch- Target Destruction", 112)
                                           .Instance("Sound Arch- Target Miss", 112)
                                           .Instance("Target Hit Vib.", 113));
    // The one mesh it names is the rumble 113, so the slot is filled with an object of the wrong
    // class and the other two are empty.
    battle.AddObject(116, "CWiiBrainBattleParams", "Bare")
        .List("CWiiBrainBattleParams", Qorv::Tools::PropertyListBuilder().Instance("Target Mesh Arch- Hypnotize", 113));
    seeds.push_back({"object-CWiiBrainBattleParams", WithControl(kFile, battle.Build())});
    // A per-HUD name held by an object of another class fails every battle block's link.
    Qorv::Tools::StreamWriter strayHud;
    // A real mesh archetype, so the battle block below has its three meshes and differs from a
    // good one only in what its per-HUD name leads to.
    strayHud.AddObject(117, "CMeshArchetype", "TargetLook");
    strayHud.AddObject(118, "CVibration", "PerHudBrainBattleParams");
    // The right class under the wrong name, so it must not be taken in place of the rumble that
    // holds the name. Its interval for level 2 is -1.
    strayHud.AddObject(119, "CWiiBrainBattleParamsPerHud", "OtherHud")
        .List("CWiiBrainBattleParamsPerHud", Qorv::Tools::PropertyListBuilder().Float("Switch Interval Lv2", -1));
    // Names no per-HUD object, since that link goes by name. It is added after both candidates, so
    // the name is already taken when it loads.
    strayHud.AddObject(120, "CWiiBrainBattleParams", "BrainBattleParams")
        .List("CWiiBrainBattleParams", Qorv::Tools::PropertyListBuilder()
                                           .Instance("Target Mesh Arch- Transmogrify", 117)
                                           .Instance("Target Mesh Arch- Hypnotize", 117)
                                           .Instance("Target Mesh Arch- Bodysnatch", 117));
    seeds.push_back({"object-CWiiBrainBattleParamsPerHud", WithControl(kFile, strayHud.Build())});
    // The alien's animated look: roles of both kinds, a label spelled without its blank,
    // extras with a name past the field, without a name and without an animation, and a
    // second record that sets one role only.
    Qorv::Tools::StreamWriter looks;
    {
        // The second key turns as well as waits: 0.3 and 0.95 have the squares 0.09 and 0.9025,
        // together 0.9925, which is close to a unit rotation but not exactly one.
        Qorv::Tools::SAnimKey start, end;
        end.time = 0.5f;
        end.rotation[0] = 0.3f;
        end.rotation[3] = 0.95f;
        looks.AddAsset(80, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
        // Two tracks of two keys each and no events, as the null says. All roles that are set
        // below use this one animation, 95.
        looks.AddAsset(95, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}, {start, end}})));
    }
    // The model comes through the base list. The first extra has a name of 80 letters and an
    // animation, the second an animation without a name, and number 19 a name without an
    // animation. They are not next to each other, so the slots between stay empty.
    looks.AddObject(96, "CAnimObjectZethArchetype", "ZethArch")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 80))
        .List("CAnimObjectZethArchetype", Qorv::Tools::PropertyListBuilder()
                                              .Asset("Idle Anim", 95)
                                              .Asset("Jump Anim", 95)
                                              .Asset("Aim Up Partial Anim", 95)
                                              .Asset("Death Anim", 95)
                                              .String("Aux Anim Name 0", std::string(80, 'a'))
                                              .Asset("Aux Anim 0", 95)
                                              .Asset("Aux Anim 1", 95)
                                              .String("Aux Anim Name 19", "wave"));
    // Sets the walk role alone. Read after the full archetype, it shows whether roles or extras of
    // that one are carried over.
    looks.AddObject(97, "CAnimObjectZethArchetype", "AltZethArch")
        .List("CAnimObjectZethArchetype", Qorv::Tools::PropertyListBuilder().Asset("Walk Anim", 95));
    seeds.push_back({"object-CAnimObjectZethArchetype", WithControl(kFile, looks.Build())});
    // The mech's tuning and animated look: a block with its rates, a bad decal
    // count and its physics block (refused at load), one with no physics block
    // (refused at link), a whole one, and an archetype with roles around slot 9.
    Qorv::Tools::StreamWriter mech;
    // The body that two of the three tuning blocks name; the one called "NoBody" leaves it out.
    mech.AddObject(150, "CPhysicsParams", "GorboBody");
    // Walk and run rates match their animation rates and the body is named, so the count of -3 is
    // what makes this block bad. The blend threshold of 6 lies between the rates 4 and 8.
    mech.AddObject(151, "CParamBlockGorbo", "BadDecals")
        .List("CParamBlockGorbo", Qorv::Tools::PropertyListBuilder()
                                      .Float("Walk Rate", 4)
                                      .Float("Anim Walk Rate", 4)
                                      .Float("Run Rate", 8)
                                      .Float("Anim Run Rate", 8)
                                      .Float("Anim Run/Walk Blend Threshold", 6)
                                      .Int("Lv1 Decals Per Attack", -3)
                                      .Instance("Physics Param Block", 150));
    // Both animation rates are 1 and not 0, so the block gets as far as the link, where the
    // missing body counts.
    mech.AddObject(152, "CParamBlockGorbo", "NoBody")
        .List("CParamBlockGorbo",
              Qorv::Tools::PropertyListBuilder().Float("Anim Walk Rate", 1).Float("Anim Run Rate", 1));
    // The whole block. Its threshold of 4 equals the walk rate, the lowest point of the range that
    // runs up to 8. Only the second parked sphere is set, so its neighbours keep what the class
    // gives them.
    mech.AddObject(153, "CParamBlockGorbo", "GorboParams")
        .List("CParamBlockGorbo", Qorv::Tools::PropertyListBuilder()
                                      .Float("Walk Rate", 4)
                                      .Float("Anim Walk Rate", 4)
                                      .Float("Run Rate", 8)
                                      .Float("Anim Run Rate", 8)
                                      .Float("Anim Run/Walk Blend Threshold", 4)
                                      .Float("Target Cone Angle (deg)", 30)
                                      .Int("Lv0 Decals Per Attack", 4)
                                      .Float("Lv0 Decal Sweep Angle", 90)
                                      .Int("Parked Sphere 2 Bone Idx", 302)
                                      .Float("Parked Sphere 2 Radius", 1.2f)
                                      .Bool("Use Special Attack Cam", 1)
                                      .Instance("Physics Param Block", 150));
    // The model shared by the mech's archetype and by the first eye glow.
    mech.AddAsset(154, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    {
        // A track from time 0 to 0.5 in which nothing moves, enough to be a valid animation for
        // the roles below.
        Qorv::Tools::SAnimKey start, end;
        end.time = 0.5f;
        mech.AddAsset(155, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}})));
    }
    // Four roles use the animation 155 and the walk names an id without a record, so found and
    // missing animations stand in one table.
    mech.AddObject(156, "CAnimObjectGorboArchetype", "GorboArch")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 154))
        .List("CAnimObjectGorboArchetype", Qorv::Tools::PropertyListBuilder()
                                               .Asset("Initial Idle Anim", 155)
                                               .Asset("Death Anim", 155)
                                               .Asset("Spew Anim", 155)
                                               .Asset("KnockDown- Rear Getup", 155)
                                               .Asset("Walk Anim", 0x7A10000000FFull));
    // The eye glow: one locked lit with a flash of 0, one over no model.
    mech.AddObject(157, "CGorboEyeGlowMeshArchtype", "GorboEyeGlow")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 154))
        .List("CGorboEyeGlowMeshArchtype", Qorv::Tools::PropertyListBuilder()
                                               .Float("Flash Duration (sec)", 0.0f)
                                               .Bool("Debug Lock UV At End", 1));
    // Neither a model nor a duration; it comes after a glow that has both set.
    mech.AddObject(158, "CGorboEyeGlowMeshArchtype", "BareGlow");
    // One level for the whole mech: three tuning blocks, of which only the last is complete, the
    // animated look and the two glows.
    seeds.push_back({"object-CParamBlockGorbo", WithControl(kFile, mech.Build())});
    // The boss mech's tuning and animations: a block without a jump speed
    // (refused at load), a whole one with full stone and streak lists, its
    // shield's looks and sounds named by objects of other classes, and two
    // animation archetypes sharing the class-wide table, one naming an
    // animation that is not there.
    Qorv::Tools::StreamWriter boss;
    boss.AddObject(160, "CParamBlockAIMech", "NoJump")
        .List("CParamBlockAIMech", Qorv::Tools::PropertyListBuilder()
                                       .Float("Prestomp Anim Scale", 1)
                                       .Float("Stomp Anim Scale", 1)
                                       .Float("Healing- Total Time", 3)
                                       .Float("EMP Slam- Charge Time", 1)
                                       .Float("Eye Beam Fire Time", 0.5f));
    {
        // Starts with the same five figures as the block "NoJump" and adds the jump speed of 10,
        // so that speed decides between the two. The list is a variable since the stones are added
        // in loops.
        Qorv::Tools::PropertyListBuilder rows;
        rows.Float("Prestomp Anim Scale", 1)
            .Float("Stomp Anim Scale", 1)
            .Float("Healing- Total Time", 3)
            .Float("EMP Slam- Charge Time", 1)
            .Float("Eye Beam Fire Time", 0.5f)
            .Float("Jump Speed", 10)
            .Float("Max Shield Health", 100)
            .Color("Shield- Damage Color", 255, 40, 40, 255)
            .Instance("Shield Anim Archetype", 160)
            .Instance("Shield Hit Sound Arch", 163)
            .Float("Isect Sphere Radius - 1", 2)
            .Vector("Isect Sphere Offset - 1", 0, 2, 0);
        // Labels count from 1: "Stone 1 tag" gets 201 and "Stone 20 tag" gets 220. Twenty fills
        // the list, as the streak loop below does with six.
        for (int i = 1; i <= 20; ++i)
            rows.Int("Stone " + std::to_string(i) + " tag", 200 + i);
        // The streak tags 201 to 206 repeat the tags of the first six stones, so each streak goes
        // with a stone that exists.
        for (int i = 1; i <= 6; ++i)
            rows.Int("Stone " + std::to_string(i) + " Streak tag", 200 + i);
        // The list is moved, as nothing is added to it afterwards. The melee offset belongs to the
        // humanoid boss base and therefore has a list of its own.
        boss.AddObject(161, "CParamBlockAIMech", "BossMechParams")
            .List("CParamBlockHumanoidBoss", Qorv::Tools::PropertyListBuilder().Float("Melee Zone Offset", 3))
            .List("CParamBlockAIMech", std::move(rows));
    }
    // The model and the animation are added after the tuning blocks but before the archetypes that
    // name them.
    boss.AddAsset(162, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    {
        Qorv::Tools::SAnimKey start, end;
        end.time = 0.5f;
        boss.AddAsset(163, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}})));
    }
    // Three lists, one for each class in its line: the model, the idle animation and the mech's
    // own roles. The last role names an id that has no record.
    boss.AddObject(164, "CAnimObjectMechArchetype", "BossMechAnims")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 162))
        .List("CAnimObjectAIArchetype", Qorv::Tools::PropertyListBuilder().Asset("Idle Anim", 163))
        .List("CAnimObjectMechArchetype", Qorv::Tools::PropertyListBuilder()
                                              .Asset("Sprint Anim", 163)
                                              .Asset("Rock Throw- Hold", 163)
                                              .Asset("Landing Pad Stomp", 0x7A10000000FFull));
    // Sets a single role in the table that both archetypes share, so it matters that it is read
    // after the first one.
    boss.AddObject(165, "CAnimObjectMechArchetype", "OtherMechAnims")
        .List("CAnimObjectMechArchetype", Qorv::Tools::PropertyListBuilder().Asset("Stomp Anim", 163));
    seeds.push_back({"object-CParamBlockAIMech", WithControl(kFile, boss.Build())});
    // The psychokinesis menu over its shell object: every property, a page name past its
    // field, a menu with nothing set and one whose shell object names another class.
    Qorv::Tools::StreamWriter pkMenu;
    // The shell data has the single page "Only", which the shell object below starts on. Neither
    // of the menu's page names below is in it.
    pkMenu.AddAsset(100, "SHELLDATA", bareShellChunk());
    // Binds the shell data to a starting page. It is the object that menus name, and they do not
    // name the data itself.
    pkMenu.AddObject(101, "CShellObject", "ZethMenus")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "Only"));
    // Four lists in the order of the class line; the one for CSplitFlashMenu is present but empty.
    // The screen limits lie evenly around 0. The human page name is 40 letters long, the other
    // fits.
    pkMenu.AddObject(102, "CZethPKMenuWii", "PKMenu")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder()
                                .Instance("Flash Menu Shell Object", 101)
                                .String("Flash Menu Font", "font")
                                .Float("Ignore Input Delay (sec)", 0.5f))
        .List("CSplitFlashMenu", Qorv::Tools::PropertyListBuilder())
        .List("CZethPKMenuWii", Qorv::Tools::PropertyListBuilder()
                                    .Float("Screen X Min", -0.3f)
                                    .Float("Screen X Max", 0.3f)
                                    .Float("Screen Y Min", -0.6f)
                                    .Float("Screen Y Max", 0.6f)
                                    .String("Human PK Page Name", std::string(40, 'h'))
                                    .String("Object PK Page Name", "pk_object"));
    // Has no shell object at all, while the next menu has one of the wrong class; the two cases
    // are different.
    pkMenu.AddObject(103, "CZethPKMenuWii", "BareMenu");
    // Its shell object is the menu 102: an id that exists and was loaded, but of another class.
    pkMenu.AddObject(104, "CZethPKMenuWii", "OddMenu")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 102));
    seeds.push_back({"object-CZethPKMenuWii", WithControl(kFile, pkMenu.Build())});
    // The weapon selector over a shell object whose page holds the alien's ring with one
    // entry past its eight, a selector with nothing set and one whose shell object names
    // another class.
    Qorv::Tools::ShellData::SChunk weaponPage;
    // The page is built by hand here because its ring is a sequence kind, which the bare chunk
    // avoids.
    weaponPage.bankName = "Fuzz";
    Qorv::Tools::ShellData::SFrame ringFrame;
    ringFrame.hasVariables = true;
    // The kind of the sequence is chosen by "movietype". The count of 9 is one more than the eight
    // entries of the ring.
    ringFrame.variables = {{"movietype", "zeth_weapon_selector"}, {"numweapons", "9"}};
    Qorv::Tools::ShellData::SFrame weaponFrame;
    // The first argument, 1, is the array that the ring's frame is in. It must match the key used
    // below, or the page would show a missing sequence.
    weaponFrame.objects = {Qorv::Tools::ShellData::SObject::Sequence(1, "ring", 100.0f, 50.0f)};
    // Array 1 is the ring and array 0 the page's own frame, which places the ring at 100, 50.
    weaponPage.frameArrays = {{1, {ringFrame}}, {0, {weaponFrame}}};
    weaponPage.pages = {{1, "weapons", {}, {0, 0}, {0, 0}}};
    std::vector<uint8_t> weaponShell;
    std::string weaponShellError;
    Qorv::Tools::ShellData::Write(weaponPage, weaponShell, weaponShellError);
    Qorv::Tools::StreamWriter weaponMenu;
    weaponMenu.AddAsset(100, "SHELLDATA", weaponShell);
    // The starting page must be spelled like the page of the chunk, so that the selector gets to
    // see the ring.
    weaponMenu.AddObject(101, "CShellObject", "ZethMenus")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "weapons"));
    // Uses this shell object with a delay of 0.25. The empty CSplitFlashMenu list is kept, so this
    // class is read with a list it takes nothing from.
    weaponMenu.AddObject(102, "CZethWeaponSelector", "WeaponMenu")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder()
                                .Instance("Flash Menu Shell Object", 101)
                                .Float("Ignore Input Delay (sec)", 0.25f))
        .List("CSplitFlashMenu", Qorv::Tools::PropertyListBuilder());
    weaponMenu.AddObject(103, "CZethWeaponSelector", "BareSelector");
    // Points to the selector above in place of a shell object.
    weaponMenu.AddObject(104, "CZethWeaponSelector", "OddSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 102));
    // The saucer's selector over the same shell object, whose page holds the alien's ring and not
    // the saucer's, so it looks for a ring that is not there.
    weaponMenu.AddObject(105, "CUfoWeaponSelector", "UfoWeaponSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101));
    // The saucer's selector with nothing set; it is added last and thus follows a selector that
    // has a shell object.
    weaponMenu.AddObject(106, "CUfoWeaponSelector", "BareUfoSelector");
    seeds.push_back({"object-CZethWeaponSelector", WithControl(kFile, weaponMenu.Build())});
    // The vehicles' rings, one past its eight entries and one with none, a
    // string display whose frame lacks its text and a number display with a
    // wrap width past 16 bits, on the saucer's and the mech's menus.
    Qorv::Tools::ShellData::SChunk vehiclePage;
    vehiclePage.bankName = "FuzzRings";
    // Makes a frame of the given kind: "movietype" is always the first variable, and the caller's
    // extras follow in their order.
    auto kindFrame = [](const char* kind, Qorv::Tools::ShellData::SVariables extra) {
        Qorv::Tools::ShellData::SFrame frame;
        frame.hasVariables = true;
        frame.variables = {{"movietype", kind}};
        for (auto& variable : extra)
            frame.variables.push_back(variable);
        return frame;
    };
    // 70000 is more than 65535; cut to 16 bits it would become 4464, so a wrap width that is
    // narrowed unnoticed gives a plausible but wrong number.
    Qorv::Tools::ShellData::SFrame numberFrame = kindFrame("number_display", {{"wrapwidth", "70000"}});
    // The child text has the name that the number display looks for. The string display in array 3
    // gets no such child.
    numberFrame.objects = {Qorv::Tools::ShellData::SObject::Text("number_display_text", 0.0f, 0.0f)};
    Qorv::Tools::ShellData::SFrame vehicleFrame;
    // The numbers 1 to 4 name the arrays that are filled below. A sequence added here needs an
    // array with the same number there.
    vehicleFrame.objects = {Qorv::Tools::ShellData::SObject::Sequence(1, "UfoRing", 100.0f, 50.0f),
                            Qorv::Tools::ShellData::SObject::Sequence(2, "GorboRing", 100.0f, 50.0f),
                            Qorv::Tools::ShellData::SObject::Sequence(3, "hint_state", 0.0f, 0.0f),
                            Qorv::Tools::ShellData::SObject::Sequence(4, "score", 0.0f, 0.0f)};
    // One ring asks for 9 entries and the other for -3, which covers both sides of the valid
    // range. Array 0 places the four sequences on the page.
    vehiclePage.frameArrays = {{1, {kindFrame("ufo_weapon_selector", {{"numweapons", "9"}})}},
                               {2, {kindFrame("gorbo_weapon_selector", {{"numweapons", "-3"}})}},
                               {3, {kindFrame("string_display", {})}},
                               {4, {numberFrame}},
                               {0, {vehicleFrame}}};
    vehiclePage.pages = {{1, "ufo_weapons", {}, {0, 0}, {0, 0}}};
    std::vector<uint8_t> vehicleShell;
    std::string vehicleShellError;
    Qorv::Tools::ShellData::Write(vehiclePage, vehicleShell, vehicleShellError);
    Qorv::Tools::StreamWriter vehicleMenus;
    vehicleMenus.AddAsset(100, "SHELLDATA", vehicleShell);
    vehicleMenus.AddObject(101, "CShellObject", "UfoWeaponShell")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "ufo_weapons"));
    // Both vehicles' selectors share this shell object, so each finds its own ring on the page and
    // also meets the other's.
    vehicleMenus.AddObject(102, "CUfoWeaponSelector", "UfoWeaponSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101));
    vehicleMenus.AddObject(103, "CGorboWeaponSelector", "GorboWeaponSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101));
    seeds.push_back({"object-CShellUfoWeaponSelector", WithControl(kFile, vehicleMenus.Build())});
    // The mech's attack menu over a shell object with an empty page, a menu with
    // nothing set and one whose shell object names another class.
    Qorv::Tools::StreamWriter mechMenu;
    // The bare chunk has no page called "gorbo_weapons", which the shell object below asks for, so
    // the menu starts from a page that cannot be found.
    mechMenu.AddAsset(100, "SHELLDATA", bareShellChunk());
    mechMenu.AddObject(101, "CShellObject", "GorboWeaponShell")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "gorbo_weapons"));
    // Gives a font and an input delay of 0, so input counts from the first moment, unlike the
    // other menus with 0.5 and 0.25.
    mechMenu.AddObject(102, "CGorboWeaponSelector", "GorboWeaponSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder()
                                .Instance("Flash Menu Shell Object", 101)
                                .String("Flash Menu Font", "font")
                                .Float("Ignore Input Delay (sec)", 0.0f));
    // Without a shell object and without a font; the selector before it has both.
    mechMenu.AddObject(103, "CGorboWeaponSelector", "BareSelector");
    // Names the menu 102 as its shell object, so the reference resolves to a selector.
    mechMenu.AddObject(104, "CGorboWeaponSelector", "OddSelector")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 102));
    seeds.push_back({"object-CGorboWeaponSelector", WithControl(kFile, mechMenu.Build())});
    // The game's dialog and pause menu over a shell object: every property, page names
    // and tags past their fields, a menu with nothing set and one whose shell object
    // names another class; the guide with every entry (a tag past its field), and one
    // with none; the interface sounds with a slot naming no sound.
    Qorv::Tools::StreamWriter menus;
    // One shell object for both kinds of menu. Of the page names given below, only "Only" exists
    // in the chunk.
    menus.AddAsset(100, "SHELLDATA", bareShellChunk());
    menus.AddObject(101, "CShellObject", "Dialogs")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "Only"));
    // The confirmation page and the start tag are 40 letters long, the others short. The success
    // sound names the shell object 101, a wrong class, and the failure sound 999, an id without an
    // object.
    menus.AddObject(102, "CConfirmBox", "ConfirmBox")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101))
        .List("CConfirmBox", Qorv::Tools::PropertyListBuilder()
                                 .String("Confirmation Page Name", std::string(40, 'c'))
                                 .String("Unlock Entry Page Name", "unlock_entry")
                                 .String("Message Page Name", "Only")
                                 .String("MP End Page Name", "mp_end_dialog")
                                 .String("Out of Slots Page Name", "out_of_slots")
                                 .String("Start Mission Text Tag", std::string(40, 't'))
                                 .String("MP Mission End Title Text Tag", "T")
                                 .String("MP Replay Mission Text Tag", "R")
                                 .String("MP Return Shell Mission Text Tag", "S")
                                 .Instance("Unlock Success Sound Archetype", 101)
                                 .Instance("Unlock Failed Sound Archetype", 999));
    // One page name of 40 letters followed by four ordinary ones, so writing past the first field
    // would damage a neighbour that is known.
    menus.AddObject(103, "CPauseMenu", "PauseMenu")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101))
        .List("CPauseMenu", Qorv::Tools::PropertyListBuilder()
                                .String("Invasion Report Page Name", std::string(40, 'i'))
                                .String("Mission Report Page Name", "mission_report")
                                .String("Guide Page Name", "guide")
                                .String("Guide Display Page Name", "guide_description")
                                .String("IGC Active Page Name", "simple_pause"));
    menus.AddObject(104, "CConfirmBox", "BareBox");
    // Uses the confirm box 102 as its shell object. It is a menu too, so only an exact check of
    // the class tells them apart.
    menus.AddObject(105, "CPauseMenu", "OddPause")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 102));
    std::vector<Qorv::Tools::SGuideEntry> guideEntries;
    // Fills all kGuideEntries entries. Entry 7 gets a tag of 40 letters, the others "GUIDE_0",
    // "GUIDE_1" and so on. The number is used as the entry's place and again as its last value, so
    // a shifted entry can be seen.
    for (unsigned n = 0; n < Qorv::Tools::kGuideEntries; ++n)
        guideEntries.push_back({n, n == 7 ? std::string(40, 'g') : "GUIDE_" + std::to_string(n), "TEXT",
                                static_cast<int32_t>(n)});
    menus.AddObject(106, "CGuideParamsWii", "GuideParams")
        .List("CGuideParamsWii", Qorv::Tools::GuideParamsList(guideEntries));
    // An object of the base class without entries, next to the derived class with all of them.
    menus.AddObject(107, "CGuideParams", "BareGuide");
    // The first slot names the shell object and the second an id that is not there; the other
    // sounds are left out.
    menus.AddObject(108, "CShellSharedSoundParams", "ShellSounds")
        .List("CShellSharedSoundParams",
              Qorv::Tools::PropertyListBuilder().Instance("Weapon Menu Enter", 101).Instance("Error", 999));
    seeds.push_back({"object-CConfirmBox", WithControl(kFile, menus.Build())});
    // The game HUD's own objects: a minimap with its element, disc and every row (a
    // type's image past its bank), one without its element or disc, and one whose
    // element names another class; an arc meter on its element and a bare one; the
    // prompt manager with names and tags past their fields and a bare one.
    Qorv::Tools::StreamWriter hud;
    // The element that the sprite, the minimap and the meter attach to. One object is thus shared
    // by three classes.
    hud.AddObject(110, "CHudElement", "HudEle_Minimap");
    // The disc. It hangs on element 110 and has a width but no height of its own here.
    hud.AddObject(111, "CHudSprite", "HudSprite_Minimap")
        .List("CHudSprite", Qorv::Tools::PropertyListBuilder()
                                .Instance("Attach To Element", 110)
                                .Float("Width", 80.0f)
                                .Float("Flash Period", 1.0f));
    // The rows of a complete minimap with figures at or beyond their limits: a range of 0, one of
    // -1, a layer of -3 and a scale of 0. The landing-zone fade begins and ends at 2, so it has no
    // length, and the sprite bank 999 is missing.
    Qorv::Tools::PropertyListBuilder minimap;
    minimap.Instance("Minimap Hud Element", 110)
        .Instance("Minimap Sprite", 111)
        .Float("Minimap Radius Tweak", -200.0f)
        .Float("Inside Range (Ground)", 0.0f)
        .Float("Max Enemy Display Range (UFO)", -1.0f)
        .Instance("Blip Sprite Bank", 999)
        .Int("Saucer Blip Sprite Idx", 4000)
        .Int("P2 Beacon Sprite Layer", -3)
        .Float("Neut. Beacon Sprite Scale", 0.0f)
        .Float("LZ Fade Begin Distance", 2.0f)
        .Float("LZ Fade End Distance", 2.0f)
        .Float("Fade Begin Timer", -1.0f)
        .Float("Fade Duration", 0.0f);
    hud.AddObject(112, "CMinimap", "Minimap").List("CMinimap", minimap);
    // Has neither the element nor the disc and follows a minimap that names both.
    hud.AddObject(113, "CMinimap", "Minimap2");
    // The same two references as the good minimap, but swapped: the sprite stands where the
    // element belongs and the element where the sprite belongs.
    hud.AddObject(114, "CMinimap", "OddMinimap")
        .List("CMinimap", Qorv::Tools::PropertyListBuilder()
                              .Instance("Minimap Hud Element", 111)
                              .Instance("Minimap Sprite", 110));
    // The rotation of 720 is two full turns. The label "Flip Bar Horizontally " ends in a blank,
    // which is part of the key and must not be trimmed.
    hud.AddObject(115, "CHudTargetMeter", "HudTargMet_Health")
        .List("CHudSprite", Qorv::Tools::PropertyListBuilder().Instance("Attach To Element", 110).Float("Flash Period", 1.0f))
        .List("CHudTargetMeter", Qorv::Tools::PropertyListBuilder()
                                     .Bool("Always Show (for Debug use)", 1)
                                     .Int("Bar Sprite Index", 77)
                                     .Float("Bar Rotation Base (Degrees)", 720.0f)
                                     .Bool("Flip Bar Horizontally ", 1)
                                     .Color("Bar Color", 255, 0, 0, 255)
                                     .Bool("Inverse Fill (full is empty)", 1));
    // No element to attach to, so the meter has to do without a parent.
    hud.AddObject(116, "CHudTargetMeter", "BareMeter");
    // Two names are 40 letters long. The window name is that of the element 110, so the search by
    // name finds an object that is no text window.
    hud.AddObject(117, "CHudPromptManager", "Prompts")
        .List("CHudPromptManager", Qorv::Tools::PropertyListBuilder()
                                       .String("Left: Prompt CHudText Name", std::string(40, 'l'))
                                       .String("Skip CTextWindow Name", "HudEle_Minimap")
                                       .String("UFO Entry Tag", std::string(40, 'u'))
                                       .String("Skip Icon Tag", "B"));
    hud.AddObject(118, "CHudPromptManager", "BarePrompts");
    seeds.push_back({"object-CMinimap", WithControl(kFile, hud.Build())});
    // Physics projectile looks: a block with its body, every death's effect, sound and
    // stun flag, one whose body names another class, and one with neither mesh nor effect.
    Qorv::Tools::StreamWriter bolts;
    // Body, effect and sound, one of each, shared by all the slots of the complete block.
    bolts.AddObject(95, "CPhysicsParams", "BoltBody");
    bolts.AddObject(96, "CCompositeEffectArchetype", "BoltSparks");
    bolts.AddObject(97, "CSoundSingleArchetype", "BoltCrack");
    // Collected in a variable, because the loop below adds a pair of rows for each way a
    // projectile can end.
    Qorv::Tools::PropertyListBuilder bolt;
    bolt.Instance("Physics Param Block", 95).Float("Collision Radius", 0.2f).Enum("Material SFX Type", 2);
    // Five endings with an effect and a sound each make ten references: "Water Hit" gives "Water
    // Hit Effect" and "Water Hit Sound". The part in front must match the class's labels.
    for (const char* death :
         {"Valid Target Hit", "Invalid Target Hit", "Out Of Range", "Life Time Exceeded", "Water Hit"})
        bolt.Instance(std::string(death) + " Effect", 96).Instance(std::string(death) + " Sound", 97);
    bolt.Bool("Do StunAndDamage on Valid Hit", 1).Bool("Do StunAndDamage on Water Hit", 1);
    // The effect of the base list is what gives this projectile a look, as it has no mesh.
    bolts.AddObject(98, "CParamBlockProjectileFX", "BoltFX")
        .List("CParamBlockSimpleProjectileFX", Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 96))
        .List("CParamBlockProjectileFX", bolt);
    // Has a look, so the one thing wrong is the body, which names the sound 97.
    bolts.AddObject(99, "CParamBlockProjectileFX", "OddBody")
        .List("CParamBlockSimpleProjectileFX", Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 96))
        .List("CParamBlockProjectileFX", Qorv::Tools::PropertyListBuilder().Instance("Physics Param Block", 97));
    // A radius alone. Its id 93 is lower than the others, which has no influence, as it is added
    // last.
    bolts.AddObject(93, "CParamBlockProjectileFX", "Bare")
        .List("CParamBlockProjectileFX", Qorv::Tools::PropertyListBuilder().Float("Collision Radius", 1));
    seeds.push_back({"object-CParamBlockProjectileFX", WithControl(kFile, bolts.Build())});
    // The physics kinds: a stun block and a pulse sound they name, each kind with
    // its own values, and a grenade and an ion bolt without the block (rejected at link).
    Qorv::Tools::StreamWriter kinds;
    kinds.AddObject(100, "CParamBlockStunAndDamage", "ShotStun");
    kinds.AddObject(101, "CSoundSingleArchetype", "Pulse");
    // The one reference that the physics kinds need, kept in a list of its own so that it can be
    // added to one kind and left out of another.
    const Qorv::Tools::PropertyListBuilder stun =
        Qorv::Tools::PropertyListBuilder().Instance("Hit Stun and Damage", 100);
    // The base list of the simple projectile carries damage and lifetime, the next one the stun
    // block. Each class reads its own list only.
    kinds.AddObject(102, "CProjectileArchetype", "DisintShot")
        .List("CSimpleProjectileArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Damage", 12).Enum("Damage Type", 2).Float("Lifetime", 2))
        .List("CProjectileArchetype", stun);
    // A missile with a top speed of 30 and an acceleration of 10, so it takes time to get there.
    // It has no list for the simple projectile and so no lifetime of its own.
    kinds.AddObject(103, "CProjectileMissileArchetype", "Missile")
        .List("CProjectileArchetype", stun)
        .List("CProjectileMissileArchetype", Qorv::Tools::PropertyListBuilder()
                                                 .Float("Max Speed", 30)
                                                 .Float("Max Acceleration", 10)
                                                 .Float("Turn Rate", 90)
                                                 .Float("Swerve", 0.5f));
    // Differs from "BareGrenade" below in the stun block alone, so the two show what that
    // reference decides.
    kinds.AddObject(104, "CProjectileGrenadeArchetype", "Grenade").List("CProjectileArchetype", stun);
    // The pulsing starts after 2 of a lifetime of 3, so it does happen. The frequency has an end
    // of 6 and no start of its own, and the pulse sound is the archetype 101.
    kinds.AddObject(105, "CProjectileIonBoltArchetype", "IonBolt")
        .List("CSimpleProjectileArchetype", Qorv::Tools::PropertyListBuilder().Float("Lifetime", 3))
        .List("CProjectileArchetype", stun)
        .List("CProjectileIonBoltArchetype", Qorv::Tools::PropertyListBuilder()
                                                 .Float("Pulsing Start Delay (sec)", 2)
                                                 .Float("Pulse Frequency End (Hz)", 6)
                                                 .Instance("Pulse Sound Ref", 101));
    // This kind and the two that follow have no lists, so they rest on their defaults, without a
    // stun block.
    kinds.AddObject(106, "CProjectileShrinkRayArchetype", "ShrinkShot");
    kinds.AddObject(107, "CProjectileZombieGunArchetype", "ZombieShot");
    kinds.AddObject(108, "CProjectileSplitterArch", "SplitterCharge");
    // Its own values without the stun block or any base list.
    kinds.AddObject(109, "CProjectileCannonAmmoArchetype", "Shell")
        .List("CProjectileCannonAmmoArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Proximity Explosion Range", 3).Bool("Use Missile Warning", 1));
    kinds.AddObject(110, "CProjectileGrenadeArchetype", "BareGrenade");
    kinds.AddObject(111, "CProjectileIonBoltArchetype", "BareBolt");
    seeds.push_back({"object-CProjectileArchetype", WithControl(kFile, kinds.Build())});
    // The deep probe: one it accepts (equal limits) and three it rejects once loaded.
    Qorv::Tools::StreamWriter probes;
    // Both pitch limits are 20, so the range has no width but is still in order. The distances 2
    // and 6 are in order as well, and the return speed is positive.
    probes.AddObject(120, "CProjectileDeepProbeArchetype", "Probe")
        .List("CProjectileDeepProbeArchetype", Qorv::Tools::PropertyListBuilder()
                                                   .Float("Min Curve Pitch", 20)
                                                   .Float("Max Curve Pitch", 20)
                                                   .Float("Min Curve Dist", 2)
                                                   .Float("Max Curve Dist", 6)
                                                   .Float("Return Speed", 12)
                                                   .Vector("Return Offset", 0, 1.5f, 0));
    // The pitch limits are reversed, 30 as the least and 10 as the greatest; nothing else is set.
    probes.AddObject(121, "CProjectileDeepProbeArchetype", "PitchOrder")
        .List("CProjectileDeepProbeArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Min Curve Pitch", 30).Float("Max Curve Pitch", 10));
    // The distances are reversed, 8 and 2, while the pitch is left to the defaults, so the two
    // checks are met one at a time.
    probes.AddObject(122, "CProjectileDeepProbeArchetype", "DistOrder")
        .List("CProjectileDeepProbeArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Min Curve Dist", 8).Float("Max Curve Dist", 2));
    // A return speed below 0 would carry the probe away from its owner. Limits are not given, so
    // they cannot be what is turned down.
    probes.AddObject(123, "CProjectileDeepProbeArchetype", "Backwards")
        .List("CProjectileDeepProbeArchetype", Qorv::Tools::PropertyListBuilder().Float("Return Speed", -1));
    seeds.push_back({"object-CProjectileDeepProbeArchetype", WithControl(kFile, probes.Build())});
    // Ball lightning with every one of its values, the zap's past its limits.
    Qorv::Tools::StreamWriter balls;
    balls.AddObject(130, "CCompositeEffectArchetype", "BallTarget");
    // Fills each row of the class. The zap has 6 strands of 16 segments, and the texture id is 0.
    // The pairs for height, 1 and 2, and for the zap's height, 0.2 and 0.8, are in order.
    balls.AddObject(131, "CProjectileBallLightningArch", "Ball")
        .List("CProjectileBallLightningArch", Qorv::Tools::PropertyListBuilder()
                                                  .Float("Target Search Radius", 8)
                                                  .Float("Change Target Time", 0.5f)
                                                  .Float("Max Turn Rate", 180)
                                                  .Float("Zap Radius", 4)
                                                  .Float("Slow Dist From First Target", 2)
                                                  .Float("Fast Travel Dist if No Target", 20)
                                                  .Float("Death Delay when zapping no AI", 1)
                                                  .Asset("Zap Effect Texture", 0)
                                                  .Color("Zap Color", 120, 160, 255, 255)
                                                  .Int("Zap Num Strands", 6)
                                                  .Int("Zap Num Segments", 16)
                                                  .Float("Zap Motion Spread", 0.5f)
                                                  .Float("Zap Motion Speed", 8)
                                                  .Float("Zap Initial Segment Scale", 0.3f)
                                                  .Float("Zap 2nd Segment Scale", 0.1f)
                                                  .Float("Zap 2nd-To-Last Segment Scale", 0.2f)
                                                  .Float("Zap Last Segment Scale", 0.1f)
                                                  .Float("Zap Texture Velocity", 12)
                                                  .Float("Zap TextureV per UnitDist", 0.25f)
                                                  .Instance("Target Effect", 130)
                                                  .Float("Min Height (from raycast down)", 1)
                                                  .Float("Max Height (from raycast down)", 2)
                                                  .Float("Avg. Fluctuation Velocity", 0.5f)
                                                  .Float("Min Zap Height Ratio", 0.2f)
                                                  .Float("Max Zap Height Ratio", 0.8f)
                                                  .Float("Avg. Zap Fluctuation Velocity", 0.4f));
    seeds.push_back({"object-CProjectileBallLightningArch", WithControl(kFile, balls.Build())});
    // Mind bullets: one with both looks and a fire sound, one lacking the final looks.
    Qorv::Tools::StreamWriter bullets;
    bullets.AddObject(140, "CCompositeEffectArchetype", "BulletGlow");
    // Normal and final bullet of the first archetype both use this look, which has an effect and
    // no sound.
    bullets.AddObject(141, "CParamBlockSimpleProjectileFX", "BulletFX")
        .List("CParamBlockSimpleProjectileFX",
              Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 140));
    bullets.AddObject(142, "CSoundSingleArchetype", "BulletFire");
    // The launch rate while holding is 2 and the greatest is 8, so one can rise to the other. The
    // sound is a real one, unlike in several other seeds.
    bullets.AddObject(143, "CMindBulletArchetype", "ExtractBullet")
        .List("CMindBulletArchetype", Qorv::Tools::PropertyListBuilder()
                                          .Float("Mind Bullet Maximum Range", 30)
                                          .Float("Mind Bullet Speed", 20)
                                          .Float("Mind Bullet Holding Launch Freq (Hz)", 2)
                                          .Float("Mind Bullet Maximum Launch Freq (Hz)", 8)
                                          .Float("Mind Bullet Rotation Freq (Hz)", 1)
                                          .Float("Mind Bullet Rotation Offset (Deg)", 15)
                                          .Instance("Simple Proj. FX- Normal Bullet", 141)
                                          .Instance("Simple Proj. FX- Final Bullet", 141)
                                          .Instance("Mind Bullet Fire Sound Ref", 142));
    // Has the normal look only, so one of two needed references is missing.
    bullets.AddObject(144, "CMindBulletArchetype", "HalfDressed")
        .List("CMindBulletArchetype",
              Qorv::Tools::PropertyListBuilder().Instance("Simple Proj. FX- Normal Bullet", 141));
    seeds.push_back({"object-CMindBulletArchetype", WithControl(kFile, bullets.Build())});
    // Projectiles: an archetype with every value, a looks block with an effect and a
    // sound, and two that fail their link (nothing; a sound alone).
    Qorv::Tools::StreamWriter shots;
    // Gives the lifetime, the damage and the flags. It doubles as a wrong target below, where
    // looks name it as a sound.
    shots.AddObject(90, "CSimpleProjectileArchetype", "ShotArch")
        .List("CSimpleProjectileArchetype", Qorv::Tools::PropertyListBuilder()
                                                .Float("Lifetime", 2)
                                                .Float("Damage", 12)
                                                .Enum("Damage Action", 0)
                                                .Enum("Damage Type", 2)
                                                .Bool("Don't Damage Firer", 1)
                                                .Bool("Destroy when cutscene start", 1));
    shots.AddObject(91, "CCompositeEffectArchetype", "ShotTrail");
    // Has an effect, so it can be drawn, but its sound 90 is a projectile archetype.
    shots.AddObject(92, "CParamBlockSimpleProjectileFX", "ShotFX")
        .List("CParamBlockSimpleProjectileFX",
              Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 91).Instance("Sound Ref", 90));
    // Nothing set: neither a look nor a sound.
    shots.AddObject(93, "CParamBlockSimpleProjectileFX", "Bare");
    // The same sound reference as in the first looks block but no effect, so the missing effect is
    // what separates the two.
    shots.AddObject(94, "CParamBlockSimpleProjectileFX", "SoundOnly")
        .List("CParamBlockSimpleProjectileFX", Qorv::Tools::PropertyListBuilder().Instance("Sound Ref", 90));
    seeds.push_back({"object-CSimpleProjectileArchetype", WithControl(kFile, shots.Build())});
    // Weapon tuning: rows of every avatar, references of each kind (one of the
    // wrong class for its label), a cone angle to convert; and a block with nothing.
    Qorv::Tools::StreamWriter weapons;
    weapons.AddObject(100, "CCompositeEffectArchetype", "MuzzleFlash");
    // The look for the projectiles of the weapon, which takes the muzzle flash 100 as its effect.
    weapons.AddObject(101, "CParamBlockSimpleProjectileFX", "GunShotFX")
        .List("CParamBlockSimpleProjectileFX",
              Qorv::Tools::PropertyListBuilder().Instance("Effect Archetype Ref", 100));
    weapons.AddObject(102, "CVibration", "GunKick")
        .List("CVibration", Qorv::Tools::PropertyListBuilder().Int("Priority", 2).Float("Attack Duration", 0.05f));
    // The mesh slot names the rumble 102, which the fire slot names properly. Ammunition of -3 and
    // a fire delay of -0.5 are below 0, the saucer's delay of 0.0004 is just above it, and the
    // cone angle of 30 is in degrees.
    weapons.AddObject(103, "CParamBlockWeapon", "GunParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder()
                                       .Instance("Weapon Mesh Archetype Ref", 102)
                                       .Bool("Autolock's Target", 1)
                                       .Int("Max Ammo", -3)
                                       .Vector("Muzzle Offset", 0, 0.5f, 1)
                                       .Float("Fire Delay", -0.5f)
                                       .Float("Saucer Fire Delay", 0.0004f)
                                       .Float("Gorbo Range", 80)
                                       .Instance("Muzzle Flash Effect", 100)
                                       .Instance("Base Projectile Effects Params", 101)
                                       .Instance("Fire Projectile Vib.", 102)
                                       .Float("Target Cone Angle (deg)", 30)
                                       .Float("Target Range Limit", 40));
    // Comes after the filled block, so that its rows for the three avatars can be checked for
    // leftovers.
    weapons.AddObject(104, "CParamBlockWeapon", "Bare");
    seeds.push_back({"object-CParamBlockWeapon", WithControl(kFile, weapons.Build())});
    // Ammunition drops: pickup archetypes (one without its detection body), a manager whose
    // weights pass 100 at a level, with a negative weight and count, an angle to wrap, and an
    // attached object that is no archetype; and a manager with nothing.
    Qorv::Tools::StreamWriter ammo;
    // One body for both slots of the pickup. It has a radius of 1.
    ammo.AddObject(110, "CPhysicsParams", "PickupDetect")
        .List("CPhysicsParams", Qorv::Tools::PropertyListBuilder().Enum("Shape", 0).Float("Sphere Radius", 1));
    // The tag is 39 characters long, eight more than the 31 it speaks of. The same body serves for
    // detecting the player and for movement.
    ammo.AddObject(111, "CPickupObjectArchetype", "DNAArch")
        .List("CBasePickupArchetype", Qorv::Tools::PropertyListBuilder()
                                          .Instance("Physics Body Params - Player Detect", 110)
                                          .Instance("Physics Body Params - Dynamic", 110))
        .List("CPickupObjectArchetype", Qorv::Tools::PropertyListBuilder()
                                            .Enum("Pickup Type", 0)
                                            .Int("Pickup Value (ammo/dna amount, etc)", 5)
                                            .String("Custom Pickup Tag", "A tag longer than thirty-one characters")
                                            .Float("Respawn Time", 2));
    // Lacks the body for detection, and its pickup type of 42 is far from the 0 of the first
    // archetype.
    ammo.AddObject(112, "CPickupObjectArchetype", "NoDetect")
        .List("CPickupObjectArchetype", Qorv::Tools::PropertyListBuilder().Enum("Pickup Type", 42));
    // The members of the manager: two pickup archetypes with the physics block 110 between them,
    // so the walk has to go on past an object it cannot use.
    ammo.AddAttachedList(113, {111, 110, 112});
    // At level 2 the weights 60 and 50 add up to 110, more than the 100 they are shares of. The
    // base weight is -10, one count is -1, a percentage is 150, and the angle of 270 points
    // straight down.
    ammo.AddObject(113, "CAmmoManager", "AmmoManager")
        .List("CAmmoManager", Qorv::Tools::PropertyListBuilder()
                                  .Int("Shrink Ray Weight 2", 60)
                                  .Int("Ion Mine Weight 2", 50)
                                  .Int("Zombie Gun Weight Base", -10)
                                  .Int("Disintegrator Min Empty Clip Percent", 150)
                                  .Int("Heavy Ammo Eject 2", -1)
                                  .Float("Ammo Ejection Angle from Ground (Deg)", 270)
                                  .Float("Ammo Ejection Speed", 5));
    // Neither weights nor an attached list, so it has nothing to drop.
    ammo.AddObject(114, "CAmmoManager", "Bare");
    seeds.push_back({"object-CAmmoManager", WithControl(kFile, ammo.Build())});
    // Pickups: energy cells and a brain archetype (its respawn time negative), a pickup whose
    // archetype is a plain pickup archetype (its link fails) and one without an archetype.
    Qorv::Tools::StreamWriter pickups;
    const float cellAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, -5}};
    pickups.AddObject(115, "CMeshArchetype", "CellLook");
    // The type that two of the four pickups use. Its look is the mesh 115, its value 1.
    pickups.AddObject(116, "CPickupObjectArchetype", "CellType")
        .List("CBasePickupArchetype", Qorv::Tools::PropertyListBuilder().Instance("Visual Archetype", 115))
        .List("CPickupObjectArchetype", Qorv::Tools::PropertyListBuilder()
                                            .Enum("Pickup Type", 6)
                                            .Int("Pickup Value (ammo/dna amount, etc)", 1)
                                            .String("Custom Pickup Tag", "Cell"));
    // Another class over the same base lists, with a value of 25 and a respawn time of -3. None of
    // the pickups below names it.
    pickups.AddObject(117, "CPickupBrainArchetype", "BrainType")
        .List("CBasePickupArchetype", Qorv::Tools::PropertyListBuilder().Instance("Visual Archetype", 115))
        .List("CPickupObjectArchetype", Qorv::Tools::PropertyListBuilder()
                                            .Enum("Pickup Type", 0)
                                            .Int("Pickup Value (ammo/dna amount, etc)", 25)
                                            .String("Custom Pickup Tag", "Brain")
                                            .Float("Respawn Time", -3));
    pickups.AddObject(118, "CBasePickupArchetype", "Plain");
    // One entry for each pickup of the loop, by its id minus 119: the first two get the cell type
    // 116, the third the plain base archetype 118 and the last none.
    const uint64_t pickupArchetypes[4] = {116, 116, 118, 0};
    // Both the bound and the table above must change together: ids 119 to 122 index the entries 0
    // to 3. All four lie at the same place, so the two good pickups overlap.
    for (uint64_t id = 119; id < 123; ++id)
        pickups.AddObject(id, "CPickupObject", "Pickup" + std::to_string(id))
            .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", cellAt))
            .List("CBasePickup",
                  Qorv::Tools::PropertyListBuilder().Instance("Pickup Archetype", pickupArchetypes[id - 119]));
    seeds.push_back({"object-CPickupObject", WithControl(kFile, pickups.Build())});
    // The ray gun's tuning: a block with its projectile and upgrade rows (a negative
    // capacity, a level's effects and sound naming objects of other classes), one naming
    // an object of another class as its projectile, and one without (both fail their link).
    Qorv::Tools::StreamWriter ray;
    // The projectile that this block needs. It is also named below as a sound, where its class is
    // wrong.
    ray.AddObject(120, "CProjectileArchetype", "RayShot");
    ray.AddObject(124, "CSoundSingleArchetype", "RayCrack");
    // Level 1 has a capacity of -4 and takes the sound 124 as its effects; level 2 has a capacity
    // of 12 and takes the projectile 120 as its sound. The base values of both classes are sound,
    // so only the level rows are odd.
    ray.AddObject(121, "CParamBlockWeaponDisintegrator", "RayParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder()
                                       .Int("Max Ammo", 6)
                                       .Float("Fire Delay", 0.3f)
                                       .Float("Range", 36)
                                       .Instance("Fire Sound Ref", 124))
        .List("CParamBlockWeaponDisintegrator", Qorv::Tools::PropertyListBuilder()
                                                    .Instance("Projectile Archetype Ref", 120)
                                                    .Int("Level 1 Max Ammo", -4)
                                                    .Int("Level 2 Max Ammo", 12)
                                                    .Float("Level Base Damage", 12)
                                                    .Float("Level 2 Damage", 40)
                                                    .Instance("Level 1 FX", 124)
                                                    .Instance("Level 2 Fire Sound", 120));
    // Names the tuning block 121 as its projectile. Compared with the block after it, there is a
    // reference, and it leads to the wrong class.
    ray.AddObject(122, "CParamBlockWeaponDisintegrator", "WrongShot")
        .List("CParamBlockWeaponDisintegrator",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 121));
    // No projectile reference at all; it follows two blocks that had one.
    ray.AddObject(123, "CParamBlockWeaponDisintegrator", "Bare");
    seeds.push_back({"object-CParamBlockWeaponDisintegrator", WithControl(kFile, ray.Build())});
    // The shrink ray's tuning: a block with its shrink projectile and limits (a negative
    // victim count), one firing a plain projectile and one without (both fail their link).
    Qorv::Tools::StreamWriter shrink;
    // The projectile class that this weapon asks for. The plain one after it is of the more
    // general kind, so a check for any projectile would not be enough.
    shrink.AddObject(130, "CProjectileShrinkRayArchetype", "ShrinkShot");
    shrink.AddObject(131, "CProjectileArchetype", "PlainShot");
    // The victim count is -3 and the pause between stages -1, while mass and lifespan are
    // positive. The effect slot names the plain projectile, which is no effect.
    shrink.AddObject(132, "CParamBlockWeaponShrinkRay", "ShrinkParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 20).Float("Fire Delay", 0.1f))
        .List("CParamBlockWeaponShrinkRay", Qorv::Tools::PropertyListBuilder()
                                                .Instance("Projectile Archetype Ref", 130)
                                                .Float("Max Target Mass", 80)
                                                .Bool("Can Shrink Enemies", 0)
                                                .Int("Max # of Targets", -3)
                                                .Float("Shrunken Lifespan", 4)
                                                .Float("Pause Time per Shrink Stage", -1)
                                                .Instance("Shrink Effect", 131));
    // Has the projectile 131, which loads well but is not a shrink projectile.
    shrink.AddObject(133, "CParamBlockWeaponShrinkRay", "PlainParams")
        .List("CParamBlockWeaponShrinkRay",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 131));
    // Without a projectile. The reference of the block before must not be taken over.
    shrink.AddObject(134, "CParamBlockWeaponShrinkRay", "Bare");
    seeds.push_back({"object-CParamBlockWeaponShrinkRay", WithControl(kFile, shrink.Build())});
    // The zapper's tuning: zap records past their limits and below them (negative counts
    // too), a radius and a half-angle to convert, level sounds of the right and the wrong
    // class; and a block with nothing.
    Qorv::Tools::StreamWriter zapper;
    // The rumble for hitting a target; below it also stands where a sound is expected.
    zapper.AddObject(130, "CVibration", "ZapConnect")
        .List("CVibration", Qorv::Tools::PropertyListBuilder().Int("Priority", 1).Float("Attack Duration", 0.05f));
    // "Max Segment Lenth" is spelled as the class spells it, and correcting it here would write an
    // unknown label. The branch has -2 strands and 1 segment, too few for a line, and the half
    // angle of 60 degrees makes a cone of 120.
    zapper.AddObject(131, "CParamBlockWeaponZapper", "ZapperParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Vector("Muzzle Offset", 0, 0.5f, 1))
        .List("CParamBlockWeaponZapper", Qorv::Tools::PropertyListBuilder()
                                             .Float("Max Energy", 0.3f)
                                             .Float("Units Per Second Discharge", 1)
                                             .Float("Energy Recharge Delay", -1)
                                             .Float("Segment Half Cone Angle (Deg)", 60)
                                             .Float("Max Segment Lenth", 5)
                                             .Color("Zap Color", 128, 160, 255, 255)
                                             .Int("Zap Num Strands", 5)
                                             .Int("Zap Num Segments", 13)
                                             .Int("Branch Num Strands", -2)
                                             .Int("Branch Num Segments", 1)
                                             .Instance("Connect With Target Vib", 130)
                                             .Int("Base # of Targets", -1)
                                             .Float("Base Max Zap Radius", 30)
                                             .Instance("Start Sound Ref Base", 130)
                                             .Float("Level 2 Recharge Max Pitch Bend", 0.5f));
    // Without rows for the zaps or the levels, after a block that pushed them past their limits.
    zapper.AddObject(132, "CParamBlockWeaponZapper", "Bare");
    seeds.push_back({"object-CParamBlockWeaponZapper", WithControl(kFile, zapper.Build())});
    // The AI guns' tuning: a generic gun with a magazine, launch angles past 90 and
    // rows of other avatars (one naming a block as its archetype), and one without
    // its base row's archetype (it fails its link).
    Qorv::Tools::StreamWriter guns;
    // The ammunition of the gun below, with a range for going off near a target of -2.
    guns.AddObject(140, "CProjectileCannonAmmoArchetype", "Shell")
        .List("CProjectileCannonAmmoArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Proximity Explosion Range", -2).Bool("Use Missile Warning", 1));
    // The launch angles 90 and 135 run from straight up to backwards. The magazine of -6 is below
    // the 0 that means no limit. The mech's row names this block itself as its projectile, and the
    // base row is good.
    guns.AddObject(141, "CParamBlockWeaponGenericGun", "Cannon")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Bool("Infinite Ammo", 1).Float("Range", 60))
        .List("CParamBlockWeaponGenericGun", Qorv::Tools::PropertyListBuilder()
                                                 .Int("Max Ammo Loaded (0 for infinite)", -6)
                                                 .Float("Launch AngleMin", 90)
                                                 .Float("Launch AngleMax", 135)
                                                 .Instance("Projectile Archetype Ref", 140)
                                                 .Instance("Gorbo Projectile Archetype Ref", 141)
                                                 .Instance("Projectile FX for UFO", 140));
    // Its base row has no projectile, which is the one the other rows fall short without.
    guns.AddObject(142, "CParamBlockWeaponGenericGun", "Bare");
    seeds.push_back({"object-CParamBlockWeaponGenericGun", WithControl(kFile, guns.Build())});
    // The missile launcher's tuning: one with its missile and fire sound, one naming
    // a plain archetype, one without its sound (both fail their link).
    Qorv::Tools::StreamWriter launchers;
    // A missile with a turn rate of -1, so the launcher's reference is good and only the missile's
    // own value is odd.
    launchers.AddObject(150, "CProjectileMissileArchetype", "Missile")
        .List("CProjectileMissileArchetype",
              Qorv::Tools::PropertyListBuilder().Float("Max Speed", 20).Float("Turn Rate", -1));
    launchers.AddObject(151, "CProjectileArchetype", "Plain");
    launchers.AddObject(152, "CSoundSingleArchetype", "Launch");
    // Has both of the things a launcher needs: the sound in the list of the weapon base and the
    // missile in its own list.
    launchers.AddObject(153, "CParamBlockTurretLauncher", "Launcher")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Instance("Fire Sound Ref", 152))
        .List("CParamBlockTurretLauncher",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Missile Archetype Ref", 150));
    // Keeps the sound and swaps the missile for the plain projectile 151.
    launchers.AddObject(154, "CParamBlockTurretLauncher", "PlainLauncher")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Instance("Fire Sound Ref", 152))
        .List("CParamBlockTurretLauncher",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Missile Archetype Ref", 151));
    // Keeps the missile and leaves the sound out, so each of the two failing launchers lacks one
    // thing only.
    launchers.AddObject(155, "CParamBlockTurretLauncher", "Silent")
        .List("CParamBlockTurretLauncher",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Missile Archetype Ref", 150));
    seeds.push_back({"object-CParamBlockTurretLauncher", WithControl(kFile, launchers.Build())});
    // The laser system's tuning: a block with a sweep to convert, one with no probes,
    // one with too many, and one whose pitch limit is 0 (all three fail to load).
    Qorv::Tools::StreamWriter lasers;
    lasers.AddObject(160, "CProjectileArchetype", "Bolt");
    // A valid block of 3 probes. The rates and the limit of 45 are in degrees, and the pitch rate
    // is negative, which is a direction and not a missing value. The first delay is -1.
    lasers.AddObject(161, "CParamBlockLaserSystem", "Lasers")
        .List("CParamBlockLaserSystem", Qorv::Tools::PropertyListBuilder()
                                            .Float("Deaggro Distance", 50)
                                            .Float("Initial Fire Delay", -1)
                                            .Instance("Projectile Archetype", 160)
                                            .Int("Number of Probes", 3)
                                            .Float("Yaw Rate", 90)
                                            .Float("Pitch Rate", -15)
                                            .Float("Pitch Angle Limit", 45)
                                            .Float("Beam Length", 30));
    // The lower bound of the probe count, with no other value given.
    lasers.AddObject(162, "CParamBlockLaserSystem", "NoProbes")
        .List("CParamBlockLaserSystem", Qorv::Tools::PropertyListBuilder().Int("Number of Probes", 0));
    // 2000000000 still fits a signed 32-bit number, whose greatest is 2147483647, so it arrives as
    // a positive count and must be caught by the limit. Multiplied by the size of a probe it would
    // no longer fit.
    lasers.AddObject(163, "CParamBlockLaserSystem", "Swarm")
        .List("CParamBlockLaserSystem", Qorv::Tools::PropertyListBuilder().Int("Number of Probes", 2000000000));
    // The count is left to its default, so the limit of 0 is the one value that can be wrong.
    lasers.AddObject(164, "CParamBlockLaserSystem", "Flat")
        .List("CParamBlockLaserSystem", Qorv::Tools::PropertyListBuilder().Float("Pitch Angle Limit", 0));
    seeds.push_back({"object-CParamBlockLaserSystem", WithControl(kFile, lasers.Build())});
    // Cars: an archetype of each car block (a plain one with AI values, an armed one naming a weapon block, one
    // naming an archetype as its weapon, a tank), and one naming no block.
    Qorv::Tools::StreamWriter cars;
    // The projectile of the weapon block. The car "Unarmed" also names it directly as its weapon.
    cars.AddObject(170, "CProjectileArchetype", "CarShot");
    cars.AddObject(171, "CParamBlockWeaponGenericGun", "CarGun")
        .List("CParamBlockWeaponGenericGun",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 170));
    // Counts as an enemy, which is one of the staged values that Stream puts back after the load.
    cars.AddObject(172, "CParamBlockAICar", "Sedan")
        .List("CParamBlockAI_Base", Qorv::Tools::PropertyListBuilder().Bool("Count as Enemy", 1))
        .List("CParamBlockAICar", Qorv::Tools::PropertyListBuilder().Float("Car Turn Rate (deg/sec)", 90));
    // The good armed car: its weapon is a weapon block with a projectile.
    cars.AddObject(173, "CParamBlockAICarArmed", "Technical")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 171));
    // Its weapon reference leads to the projectile 170, so the car has a reference but no weapon.
    cars.AddObject(174, "CParamBlockAICarArmed", "Unarmed")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 170));
    // The weapon is set in the list of the armed car, the class above the tank, and the turret in
    // the tank's own.
    cars.AddObject(175, "CParamBlockAITank", "Tank")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 171))
        .List("CParamBlockAITank", Qorv::Tools::PropertyListBuilder().Bool("Turret", 1));
    const char* const carNames[] = {"SedanCar", "TechnicalCar", "UnarmedCar", "TankCar"};
    // Block 172 becomes archetype 182, "SedanCar", and block 175 becomes 185, "TankCar". The names
    // are found by the id minus 172, so a car block added in between needs a name as well.
    for (uint64_t block = 172; block <= 175; ++block)
        cars.AddObject(block + 10, "CCarArchetype", carNames[block - 172])
            .List("CCarArchetype", Qorv::Tools::PropertyListBuilder().Instance("Param Block Car Name", block));
    // An archetype without a block, added after four that have one.
    cars.AddObject(186, "CCarArchetype", "Bare");
    seeds.push_back({"object-CCarArchetype", WithControl(kFile, cars.Build())});
    // Traffic lights: one turned and scaled, one with no interval (refused) and one with a row of no length.
    Qorv::Tools::StreamWriter lights;
    // A quarter turn about the second axis, with the first and third rows of length 8 and the
    // second of length 3. The position is -11, 0, 2.
    const float lightAt[4][3] = {{0, 0, -8}, {0, 3, 0}, {8, 0, 0}, {-11, 0, 2}};
    // The first row is all 0, so the matrix has no width and cannot be turned into a direction by
    // dividing by the row's length.
    const float flatAt[4][3] = {{0, 0, 0}, {0, 3, 0}, {0, 0, 6}, {0, 0, 0}};
    lights.AddObject(190, "CTrafficIntersection", "Light")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", lightAt))
        .List("CTrafficIntersection", Qorv::Tools::PropertyListBuilder().Float("Light Change Interval", 5));
    // Well placed but without the list that holds the interval.
    lights.AddObject(191, "CTrafficIntersection", "Stuck")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", lightAt));
    // Has an interval of 0.5, so it gets past that check, and meets the flat matrix.
    lights.AddObject(192, "CTrafficIntersection", "Flat")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", flatAt))
        .List("CTrafficIntersection", Qorv::Tools::PropertyListBuilder().Float("Light Change Interval", 0.5f));
    seeds.push_back({"object-CTrafficIntersection", WithControl(kFile, lights.Build())});
    // Placed cars and car locators: one started, one waiting, one without an
    // archetype (dropped), one naming a block in place of an archetype.
    Qorv::Tools::StreamWriter placed;
    // Unit axes and a position of 4, 0, -6, shared by the placed cars and one locator.
    const float spotAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, -6}};
    placed.AddObject(194, "CCarArchetype", "PlacedType");
    // Enabled from the start through the list of CNamedObject, so this car is made while the level
    // loads.
    placed.AddObject(195, "CPlacedCar", "Started")
        .List("CNamedObject", Qorv::Tools::PropertyListBuilder().Bool("Start Enabled", 1))
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spotAt))
        .List("CPlacedCar",
              Qorv::Tools::PropertyListBuilder().String("Tag", "Placed1").Instance("AI Archetype Name", 194));
    // Not enabled, with a tag of 40 letters. Its navigation target is the placed car 195, an
    // object that exists but is no waypoint.
    placed.AddObject(196, "CPlacedCar", "Waiting")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spotAt))
        .List("CPlacedCar", Qorv::Tools::PropertyListBuilder()
                                .String("Tag", std::string(40, 'w'))
                                .Instance("AI Archetype Name", 194)
                                .Instance("Initial Navigation Target", 195));
    // A locator with a name only: no archetype and no placement.
    placed.AddObject(197, "CLocatorCar", "NoType")
        .List("CLocatorCar", Qorv::Tools::PropertyListBuilder().String("Prop Name", "Van9"));
    // Its archetype is the placed car 196 and its mesh the archetype 194, so both references are
    // found and both are of the wrong class.
    placed.AddObject(198, "CLocatorCar", "Wrong")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spotAt))
        .List("CLocatorCar", Qorv::Tools::PropertyListBuilder()
                                 .String("Prop Name", "Van8")
                                 .Instance("Prop Archetype Name", 196)
                                 .Instance("Navigation Mesh", 194));
    seeds.push_back({"object-CPlacedCar", WithControl(kFile, placed.Build())});
    // The car blocks with their rows (the tank's angles and turn speeds in degrees), the special units' blocks,
    // and archetypes with wheels: four, seven (refused), of no size, and an armed block without its weapon.
    Qorv::Tools::StreamWriter carBlocks;
    carBlocks.AddObject(200, "CProjectileArchetype", "BlockShot");
    carBlocks.AddObject(201, "CParamBlockWeaponGenericGun", "BlockGun")
        .List("CParamBlockWeaponGenericGun",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 200));
    // A plain car with its own rows. The slow speed of 10 is below the fast one of 20, the
    // priority is -3, and the trail lies 2 behind along the last axis.
    carBlocks.AddObject(202, "CParamBlockAICar", "FullCar")
        .List("CParamBlockAICar", Qorv::Tools::PropertyListBuilder()
                                      .Float("Heat Addition: Destroyed", 2)
                                      .Vector("Detection Zone Size", 2, 1.5f, 3)
                                      .Float("Detection Zone Offset", 1)
                                      .Float("Drive Slow Speed", 10)
                                      .Float("Drive Fast Speed", 20)
                                      .Bool("Super Sticky Tires", 1)
                                      .Int("Destroy Priority", -3)
                                      .Bool("Is Ridable", 0)
                                      .Vector("Effect Trail Offset", 0, 0, -2));
    // The yaw limits are far out: 270 degrees as the least and -1e30 as the greatest, a value that
    // repeated subtraction of full turns would not bring back in any useful time. One weapon block
    // serves both weapons.
    carBlocks.AddObject(203, "CParamBlockAITank", "DegreeTank")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 201))
        .List("CParamBlockAITank", Qorv::Tools::PropertyListBuilder()
                                       .Float("Barrel Yaw Speed (deg/s)", 270)
                                       .Float("Turret Min Yaw (degrees)", 270)
                                       .Float("Turret Max Yaw (degrees)", -1e30f)
                                       .Instance("Secondary Weapon Params", 201)
                                       .Bool("Can Turn In Place", 0));
    // No weapon and no limits, after a tank that has them.
    carBlocks.AddObject(204, "CParamBlockAITank", "GunlessTank");
    // The two braking thresholds are equal, so the range between them is 0, and the damping of 1.5
    // is above 1.
    carBlocks.AddObject(205, "CParamBlockCarSounds", "BlockSounds")
        .List("CParamBlockCarSounds", Qorv::Tools::PropertyListBuilder()
                                          .Float("Breaking- Low Threshold", 2)
                                          .Float("Breaking- High Threshold", 2)
                                          .Float("Skidding- Volume Damping", 1.5f));
    const char* const unitBlocks[] = {"CParamBlockAIRavekTank", "CParamBlockAIScooter", "CParamBlockAITorpedo",
                                      "CParamBlockExplodingChicken"};
    // Gives the four special units the ids 206 to 209, all with the name "Unit" and without lists.
    // The table below picks them by these ids.
    for (uint64_t i = 0; i < 4; ++i)
        carBlocks.AddObject(206 + i, unitBlocks[i], "Unit");
    // The boss tank's class a second time, now with a weapon. The table below uses this one, and
    // 206 stays without an archetype.
    carBlocks.AddObject(210, "CParamBlockAIRavekTank", "ArmedUnit")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 201));
    // Entry i belongs to the archetype 220 + i, so 220 uses the plain car 202 and 223 the armed
    // unit 210. The loop's bound of 7 is the number of entries.
    const uint64_t archetypeBlocks[] = {202, 203, 204, 210, 207, 208, 209};
    // The wheel count is 2 * i - 4, so the seven archetypes have -4, -2, 0, 2, 4, 6 and 8 wheels.
    // The fourth, with 2, has wheels of diameter 0; the others have 0.7.
    for (uint64_t i = 0; i < 7; ++i)
        carBlocks.AddObject(220 + i, "CCarArchetype", "BlockCar")
            .List("CCarArchetype", Qorv::Tools::PropertyListBuilder()
                                       .Instance("Param Block Car Name", archetypeBlocks[i])
                                       .Instance("Param Block Car Sounds", 205)
                                       .Int("Number of Wheels", static_cast<int32_t>(i) * 2 - 4)
                                       .Float("Wheel Diameter", i == 3 ? 0.0f : 0.7f));
    seeds.push_back({"object-CCarArchetype-blocks", WithControl(kFile, carBlocks.Build())});
    // The boss tank's and the special units' rows: a charge sound naming a weapon block (dropped), no charge
    // times, a negative wick and beep, a rider naming nothing, the torpedo's drive; an archetype for each.
    Qorv::Tools::StreamWriter units;
    units.AddObject(230, "CProjectileArchetype", "UnitShot");
    units.AddObject(231, "CParamBlockWeaponGenericGun", "UnitGun")
        .List("CParamBlockWeaponGenericGun",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 230));
    // The boss tank with a good weapon. Its charge times are 0 and -1, the rider names the missing
    // id 999, and the damage colour fades in a time of -0.15.
    units.AddObject(232, "CParamBlockAIRavekTank", "RavekUnit")
        .List("CParamBlockAICarArmed", Qorv::Tools::PropertyListBuilder().Instance("Weapon Params", 231))
        .List("CParamBlockAIRavekTank", Qorv::Tools::PropertyListBuilder()
                                            .Instance("Charge Sound Ref", 231)
                                            .Float("Charge Time", 0)
                                            .Float("Charge Time Vs Gorbo", -1)
                                            .Instance("Ravek Anim Object", 999)
                                            .Vector("Ravek Offset", 0, 1.2f, -0.4f)
                                            .Color("Damage Color", 255, 120, 0, 0)
                                            .Float("Damage Color Release Time", -0.15f));
    // A wheel animation speed of -2, which would turn the wheels backwards if it were used as it
    // is.
    units.AddObject(233, "CParamBlockAIScooter", "ScooterUnit")
        .List("CParamBlockAIScooter", Qorv::Tools::PropertyListBuilder().Float("Wheel Anim MetersPerSecond", -2));
    // A range of 0, so no target can be within it.
    units.AddObject(234, "CParamBlockAITorpedo", "TorpedoUnit")
        .List("CParamBlockAITorpedo", Qorv::Tools::PropertyListBuilder().Float("Torpedo Range", 0));
    // The wick burns for -4 and the beep has a frequency of 0, whose period would be a division by
    // 0. The beep's sound is the projectile 230.
    units.AddObject(235, "CParamBlockExplodingChicken", "ChickenUnit")
        .List("CParamBlockExplodingChicken", Qorv::Tools::PropertyListBuilder()
                                                 .Float("Wick Duration", -4)
                                                 .Float("Beep Frequency", 0)
                                                 .Instance("Sound Arch- Beeping", 230));
    // The drive for all four archetypes below, also for those whose unit is no torpedo.
    units.AddObject(236, "CParamBlockBehavior_Torpedo", "TorpedoDrive");
    // The archetypes 240 to 243 go with the blocks 232 to 235 in the same order, so the four
    // blocks must keep consecutive ids.
    for (uint64_t i = 0; i < 4; ++i)
        units.AddObject(240 + i, "CCarArchetype", "UnitCar")
            .List("CCarArchetype", Qorv::Tools::PropertyListBuilder()
                                       .Instance("Param Block Car Name", 232 + i)
                                       .Instance("Behavior Param Block", 236));
    seeds.push_back({"object-CParamBlockAIRavekTank", WithControl(kFile, units.Build())});
    // The vehicles' least tuning blocks: one with every label read, one lacking them.
    Qorv::Tools::StreamWriter vehicles;
    // Serves as the body of the saucer and, on purpose, as its electro cone, where the class is
    // wrong.
    vehicles.AddObject(144, "CPhysicsParams", "UFOBody");
    vehicles.AddObject(145, "CParamBlockWeapon", "UFOPlainWeapon");
    vehicles.AddObject(146, "CParamBlockWeaponAbductionRay", "UFOAbductRay");
    // One plain weapon block stands in three slots and the abduction ray has its own. The
    // acceleration factor is 0. The hatch lies above the entry zone, at -0.5 against -2.75.
    vehicles.AddObject(140, "CParamBlockUfo", "UFOParams")
        .List("CParamBlockUfo", Qorv::Tools::PropertyListBuilder()
                                    .Float("Entry Zone Radius", 0.6f)
                                    .Vector("Entry Zone Offset", 0, -2.75f, 0)
                                    .Vector("Entry Hatch Offset", 0, -0.5f, 0)
                                    .Float("UFO Exit Cam Y Offset", 1.5f)
                                    .Float("UFO Exit Cam XZ Offset", 6)
                                    .Instance("Physics Param Block", 144)
                                    .Instance("Death Ray Params", 145)
                                    .Instance("Abduction Ray Params", 146)
                                    .Instance("Phase Splitter Params", 145)
                                    .Instance("Sonic Boom Params", 145)
                                    .Instance("Electro Cone Params", 144)
                                    .Float("Aim Pitch Down Angle", 26)
                                    .Float("Acceleration Time Factor", 0)
                                    .Int("Phase 3 Frequency", 6)
                                    .Color("Death Ray Color", 255, 60, 60, 255)
                                    .Float("Far Fade Distance", 4.5f));
    // A saucer block with no body and no weapons, read after the complete one.
    vehicles.AddObject(141, "CParamBlockUfo", "Bare");
    // The camera is a block of its own that the saucer's block does not refer to.
    vehicles.AddObject(147, "CParamBlockCameraUfo", "UFOCamera")
        .List("CParamBlockCameraUfo", Qorv::Tools::PropertyListBuilder().Float("Camera Radius", 6));
    // The entry and exit points of the mech are both 4 above the hatch, one in front and one
    // behind.
    vehicles.AddObject(142, "CParamBlockGorbo", "GorboParams")
        .List("CParamBlockGorbo", Qorv::Tools::PropertyListBuilder()
                                      .Float("Entry Zone Radius", 2)
                                      .Vector("Entry Zone Offset", 0, 0, 3)
                                      .Vector("Exit Point Offset from Hatch", 0, 4, 1)
                                      .Vector("Entry Fly-To Point Offset from Hatch", 0, 4, -3));
    // Lacks the entry zone and its offsets that the block before it sets.
    vehicles.AddObject(143, "CParamBlockGorbo", "Bare");
    // The opening time is 0, so the cone goes from closed to open at once and its progress cannot
    // be worked out by dividing by the time.
    vehicles.AddObject(148, "CUFOHatchConeMeshArchtype", "UFOHatchCone")
        .List("CUFOHatchConeMeshArchtype", Qorv::Tools::PropertyListBuilder().Float("Open/Close Duration (sec)", 0.0f));
    // The same class without its duration, which is not the same as a duration of 0.
    vehicles.AddObject(149, "CUFOHatchConeMeshArchtype", "BareCone");
    seeds.push_back({"object-CParamBlockUfo", WithControl(kFile, vehicles.Build())});
    // The saucer's looks: a hull with its animations and a cloaked LOD0, one without
    // (refused), a pilot whose lean names a missing asset, and the block naming them.
    Qorv::Tools::StreamWriter saucerLooks;
    // One model record for hull, cloak, pilot and lights, so the references are good and only the
    // missing ones count.
    saucerLooks.AddAsset(160, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    {
        Qorv::Tools::SAnimKey start, end;
        end.time = 0.5f;
        saucerLooks.AddAsset(161, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}})));
    }
    // The cloaked levels 0 and 2 are given and 1 is not, so the gap is in the middle of the list.
    saucerLooks.AddObject(162, "CAnimObjectUfoArchetype", "UFOArch")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 160))
        .List("CAnimObjectUfoArchetype", Qorv::Tools::PropertyListBuilder()
                                             .Asset("Idle Anim", 161)
                                             .Asset("Deathray In Anim", 161)
                                             .Asset("Phase Split. Loop Anim", 161)
                                             .Asset("Cloaked LOD0 asset", 160)
                                             .Asset("Cloaked LOD2 asset", 160));
    // Gives the cloaked level 1 but not level 0, and the first level is the one that is needed.
    // The normal model is there.
    saucerLooks.AddObject(163, "CAnimObjectUfoArchetype", "NoCloak")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 160))
        .List("CAnimObjectUfoArchetype", Qorv::Tools::PropertyListBuilder().Asset("Cloaked LOD1 asset", 160));
    // Idle is found, the lean names an id without a record, and the other roles are empty.
    saucerLooks.AddObject(164, "CAnimObjectUfoPilotArchetype", "UFOPilotArch")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 160))
        .List("CAnimObjectUfoPilotArchetype", Qorv::Tools::PropertyListBuilder()
                                                  .Asset("Idle Anim", 161)
                                                  .Asset("Lean Left Anim", 0x7A10000000FFull));
    // A plain mesh archetype, used below for the legs and, despite its name, not for the lights.
    saucerLooks.AddObject(165, "CMeshArchetype", "UFOTopLights")
        .List("CMeshArchetype", Qorv::Tools::PropertyListBuilder().Asset("LOD0 asset", 160));
    // The pilot 164 and the legs 165 are looks that fit. The top lights name the animated hull,
    // and the engine sound names the pilot, which is no sound.
    saucerLooks.AddObject(166, "CParamBlockUfo", "UFOParams")
        .List("CParamBlockUfo", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Zeth Anim Object", 164)
                                    .Vector("Zeth Offset", 0, 0.85f, 0)
                                    .Instance("Legs Anim Object", 165)
                                    .Instance("Top Lights", 162)
                                    .Instance("Engine Sound Archetype", 164));
    seeds.push_back({"object-CAnimObjectUfoArchetype", WithControl(kFile, saucerLooks.Build())});
    // The saucer-entry menu: a page name past its field, and no shell object to drive;
    // then one over a shell object whose page holds the entry ring with one entry past its eight.
    Qorv::Tools::StreamWriter entryMenu;
    // The first page name has 41 characters. Nothing here provides a shell object, so the menu has
    // names and no pages to look them up in.
    entryMenu.AddObject(150, "CZethUFOEntryMenu", "UFOEntryMenu")
        .List("CZethUFOEntryMenu", Qorv::Tools::PropertyListBuilder()
                                       .String("UFO Selector Page Name", "ufo_entry_page_with_a_name_past_its_field")
                                       .String("Empty Selector Page Name", "ufo_empty"));
    seeds.push_back({"object-CZethUFOEntryMenu", WithControl(kFile, entryMenu.Build())});
    // A chunk with one page, made like the one for the weapon selector but with the entry ring.
    Qorv::Tools::ShellData::SChunk entryPage;
    entryPage.bankName = "Fuzz";
    Qorv::Tools::ShellData::SFrame entryRingFrame;
    entryRingFrame.hasVariables = true;
    // 9 entries where the ring has eight, and a variable that says the saucer is present.
    entryRingFrame.variables = {{"movietype", "ufo_entry_selector"}, {"numelements", "9"}, {"ufopresent", "1"}};
    Qorv::Tools::ShellData::SFrame entryFrame;
    entryFrame.objects = {Qorv::Tools::ShellData::SObject::Sequence(1, "ring", 100.0f, 50.0f)};
    // The ring's frame must be in array 1, the number that the sequence above names.
    entryPage.frameArrays = {{1, {entryRingFrame}}, {0, {entryFrame}}};
    entryPage.pages = {{1, "ufo_entry", {}, {0, 0}, {0, 0}}};
    std::vector<uint8_t> entryShell;
    std::string entryShellError;
    Qorv::Tools::ShellData::Write(entryPage, entryShell, entryShellError);
    Qorv::Tools::StreamWriter entryRing;
    entryRing.AddAsset(100, "SHELLDATA", entryShell);
    // Starts on "ufo_entry", the one page of the chunk. The menu below uses the same name.
    entryRing.AddObject(101, "CShellObject", "UFOEntryShell")
        .List("CShellObject",
              Qorv::Tools::PropertyListBuilder().Asset("Shell Data", 100).String("Starting Page", "ufo_entry"));
    // The selector page exists and the empty page "ufo_empty" does not, so changing to the second
    // leads to a page that cannot be found.
    entryRing.AddObject(102, "CZethUFOEntryMenu", "UFOEntryMenu")
        .List("CFlashMenu", Qorv::Tools::PropertyListBuilder().Instance("Flash Menu Shell Object", 101))
        .List("CSplitFlashMenu", Qorv::Tools::PropertyListBuilder())
        .List("CZethUFOEntryMenu", Qorv::Tools::PropertyListBuilder()
                                       .String("UFO Selector Page Name", "ufo_entry")
                                       .String("Empty Selector Page Name", "ufo_empty"));
    seeds.push_back({"object-CUFOEntrySelector", WithControl(kFile, entryRing.Build())});
    // Ball lightning's tuning: a block with its ball and levels (a negative arc count), one
    // firing a plain projectile and one without (both fail their link).
    Qorv::Tools::StreamWriter ball;
    ball.AddObject(190, "CProjectileBallLightningArch", "Ball");
    ball.AddObject(191, "CProjectileArchetype", "PlainShot");
    // The base has 2 arcs and level 1 has -4; level 2 is left out and level 3 sets its damage
    // alone, so the levels are filled unevenly.
    ball.AddObject(192, "CParamBlockWeaponBallLightning", "BallLightningParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 3))
        .List("CParamBlockWeaponBallLightning", Qorv::Tools::PropertyListBuilder()
                                                    .Float("Max Speed", 12)
                                                    .Instance("Projectile Archetype Ref", 190)
                                                    .Int("Base Num of Lightning Arcs", 2)
                                                    .Int("Level 1 Num of Lightning Arcs", -4)
                                                    .Float("Level 3 Zap Damage Per Second", 40));
    // Names the plain projectile 191 in place of a ball.
    ball.AddObject(193, "CParamBlockWeaponBallLightning", "PlainParams")
        .List("CParamBlockWeaponBallLightning",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 191));
    // Without a projectile, while both blocks before it named one.
    ball.AddObject(194, "CParamBlockWeaponBallLightning", "Bare");
    seeds.push_back({"object-CParamBlockWeaponBallLightning", WithControl(kFile, ball.Build())});
    // The ion mine's tuning: a block with its bolt, levels and a charge time of 0, and one
    // without a bolt (it fails its link).
    Qorv::Tools::StreamWriter ion;
    // The bolt starts at a frequency of 0 and pulses for -1, so its own figures are odd while the
    // reference to it is good.
    ion.AddObject(195, "CProjectileIonBoltArchetype", "IonBolt")
        .List("CProjectileIonBoltArchetype", Qorv::Tools::PropertyListBuilder()
                                                 .Float("Pulse Frequency Start (Hz)", 0)
                                                 .Float("Pulsing Duration (sec)", -1));
    // The greatest charge time is 0, so the charge cannot be worked out as a share of it. Level 2
    // holds -1 shots.
    ion.AddObject(196, "CParamBlockWeaponIonMine", "IonMineParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 2))
        .List("CParamBlockWeaponIonMine", Qorv::Tools::PropertyListBuilder()
                                              .Float("Max Velocity", 25)
                                              .Float("Max Charge Time", 0)
                                              .Instance("Projectile Archetype Ref", 195)
                                              .Int("Level 2 Max Ammo", -1));
    // No bolt. The block before it has one, which must not be carried over.
    ion.AddObject(197, "CParamBlockWeaponIonMine", "Bare");
    seeds.push_back({"object-CParamBlockWeaponIonMine", WithControl(kFile, ion.Build())});
    // The deep probe's tuning: a block with its probe and its auto-collect record, one whose
    // fade minimum exceeds its maximum (it fails its load) and one without a probe.
    Qorv::Tools::StreamWriter probe;
    // Named by the first two blocks and not by the third.
    probe.AddObject(200, "CProjectileDeepProbeArchetype", "Probe");
    // The fade times 1 and 3 are in order and the drain multiplier is 0. The return speed and
    // offset form the record for collecting by itself.
    probe.AddObject(201, "CParamBlockWeaponDeepProbe", "DeepProbeParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 4))
        .List("CParamBlockWeaponDeepProbe", Qorv::Tools::PropertyListBuilder()
                                                .Instance("Projectile Archetype Ref", 200)
                                                .Float("Base Drain Speed Multipier", 0)
                                                .Float("Min Brain Fade Timer", 1)
                                                .Float("Max Brain Fade Timer", 3)
                                                .Float("Return Speed", 2)
                                                .Vector("Return Offset", 0, 1, -0.5f));
    // Names a good probe, so the fade times of 5 and 1 are what is wrong with it.
    probe.AddObject(202, "CParamBlockWeaponDeepProbe", "Backwards")
        .List("CParamBlockWeaponDeepProbe", Qorv::Tools::PropertyListBuilder()
                                                .Instance("Projectile Archetype Ref", 200)
                                                .Float("Min Brain Fade Timer", 5)
                                                .Float("Max Brain Fade Timer", 1));
    // Neither a probe nor fade times, so it gets past the check of the order with its defaults.
    probe.AddObject(203, "CParamBlockWeaponDeepProbe", "Bare");
    seeds.push_back({"object-CParamBlockWeaponDeepProbe", WithControl(kFile, probe.Build())});
    // The zombie gun's tuning: a block with its shot and levels, and one without a shot.
    Qorv::Tools::StreamWriter zombie;
    zombie.AddObject(205, "CProjectileZombieGunArchetype", "ZombieShot");
    // A chance of 2 is more than certain, and the health of -5 means a zombie that is dead when it
    // is made.
    zombie.AddObject(206, "CParamBlockWeaponZombieGun", "ZombieGunParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 30))
        .List("CParamBlockWeaponZombieGun", Qorv::Tools::PropertyListBuilder()
                                                .Instance("Projectile Archetype Ref", 205)
                                                .Float("Level 1 Zombies Chance To Infect", 2)
                                                .Int("Level 3 Zombie Health", -5));
    // Without a shot; the block before names one.
    zombie.AddObject(207, "CParamBlockWeaponZombieGun", "Bare");
    seeds.push_back({"object-CParamBlockWeaponZombieGun", WithControl(kFile, zombie.Build())});
    // The abduction ray's tuning: a block with equal reticule heights, a tether of no length, a
    // negative drain rate and no models (it fails its link), one bare; the saucer weapons'
    // animated archetype naming an animation that is not there, and one bare.
    Qorv::Tools::StreamWriter abductRay;
    // Both reticule heights are 15, so scaling between them would divide by 0. The effect of the
    // drain names the block itself, and the drain rate of -5 would give health instead of taking
    // it.
    abductRay.AddObject(210, "CParamBlockWeaponAbductionRay", "AbductRayParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 1))
        .List("CParamBlockWeaponAbductionRay", Qorv::Tools::PropertyListBuilder()
                                                   .Float("Targeting Radius", 4)
                                                   .Float("Max Tether Length", 0)
                                                   .Float("Ret Scale Max Height", 15)
                                                   .Float("Ret Scale Min Height (scale=1)", 15)
                                                   .Float("Reticule Spin Velocity (Deg/sec)", 360)
                                                   .Color("Tether Color", 255, 128, 0, 255)
                                                   .Instance("Effect Arch- Drain", 210)
                                                   .Float("Drain Rate Level 1 (HP/SEC)", -5));
    abductRay.AddObject(211, "CParamBlockWeaponAbductionRay", "Bare");
    // The one animation it names, 999, has no record in this stream, which holds no assets at all.
    abductRay.AddObject(212, "CAnimObjectUfoWeaponArchetype", "UfoWeaponArch")
        .List("CAnimObjectUfoWeaponArchetype", Qorv::Tools::PropertyListBuilder().Asset("Weapon Out Anim", 999));
    // The archetype without any role, after one that named a missing animation.
    abductRay.AddObject(213, "CAnimObjectUfoWeaponArchetype", "BareArch");
    seeds.push_back({"object-CParamBlockWeaponAbductionRay", WithControl(kFile, abductRay.Build())});
    // The death ray's tuning: a block naming its reticule and a texture that are not there, a
    // sound of another class and negative rates (it fails its link), and one bare.
    Qorv::Tools::StreamWriter deathRay;
    // The one asset of the level, which the reticule slot of the block below names by its id 220.
    deathRay.AddAsset(220, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    // Negative figures for the discharge, the recharge delay and the radius, and an energy of 0 at
    // level 2. The recharge sound and the ground fire both name this block itself, and the laser
    // texture 999 has no record.
    deathRay.AddObject(221, "CParamBlockWeaponFireBeam", "DeathRayParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 1))
        .List("CParamBlockWeaponFireBeam", Qorv::Tools::PropertyListBuilder()
                                               .Float("Units Per Second Discharge", -1)
                                               .Asset("Targeting Reticule", 220)
                                               .Float("Reticule Spin Velocity (Deg/sec)", 90)
                                               .Float("Reticule Scaling Factor", 2)
                                               .Float("Level 2 Max Energy", 0)
                                               .Float("Base Recharge Delay", -3)
                                               .Instance("Base Recharge Sound", 221)
                                               .Float("Level 1 AE Radius", -2)
                                               .Asset("Base Laser Target Texture", 999)
                                               .Color("Level 2 Fire Beam Color", 255, 64, 0, 128)
                                               .Instance("Level 1 Ground Fire Effect Ref", 221));
    // Has no reticule, so it fails for want of a reference and not because of a bad figure.
    deathRay.AddObject(222, "CParamBlockWeaponFireBeam", "Bare");
    seeds.push_back({"object-CParamBlockWeaponFireBeam", WithControl(kFile, deathRay.Build())});
    // The heat beam's tuning with the ignored "Level 2" rows and a texture that is not there
    // (it fails its link), one bare, and the mech's tuning naming it, which marks it the player's.
    Qorv::Tools::StreamWriter heatBeam;
    // Level 2 has figures that would stand out, 9999 and -1, if its rows were read after all. The
    // sound of the beam names the block itself.
    heatBeam.AddObject(230, "CParamBlockWeaponHeatBeamEyes", "HeatBeamParams")
        .List("CParamBlockWeaponHeatBeamEyes", Qorv::Tools::PropertyListBuilder()
                                                   .Float("Eye Separation", 0.4f)
                                                   .Float("Level 1 DPS", 800)
                                                   .Float("Level 2 DPS", 9999)
                                                   .Float("Level 2 AE Radius", -1)
                                                   .Float("Base AE Radius", 0)
                                                   .Asset("Level 1 Fire Beam Texture", 999)
                                                   .Color("Base Laser Color", 255, 0, 0, 255)
                                                   .Instance("Base Beam Sound", 230));
    heatBeam.AddObject(231, "CParamBlockWeaponHeatBeamEyes", "Bare");
    // Names the first beam block. This reference, and not a property of the beam, is what marks
    // the beam as the player's.
    heatBeam.AddObject(232, "CParamBlockGorbo", "GorboParams")
        .List("CParamBlockGorbo", Qorv::Tools::PropertyListBuilder().Instance("Heat Beam Params", 230));
    // Names itself as its heat beam, so the mark must not be set on an object that is no beam.
    heatBeam.AddObject(233, "CParamBlockGorbo", "OddGorbo")
        .List("CParamBlockGorbo", Qorv::Tools::PropertyListBuilder().Instance("Heat Beam Params", 233));
    seeds.push_back({"object-CParamBlockWeaponHeatBeamEyes", WithControl(kFile, heatBeam.Build())});
    // The phase splitter's tuning: a block with its charge, levels past and before the table
    // and a rumble that names a zone; one whose charge is another kind of shot and one without
    // (both fail their link); a saucer block naming one splitter block in both splitter slots.
    Qorv::Tools::StreamWriter splitter;
    // The charge for the good block. The plain projectile after it is used by the block that must
    // fail.
    splitter.AddObject(220, "CProjectileSplitterArch", "SplitCharge");
    splitter.AddObject(221, "CProjectileArchetype", "PlainShot");
    splitter.AddObject(222, "CParamBlockStunAndDamage", "SplitZone");
    // The base explosion and level 3 are set and the levels between them only in part. The
    // saucer's delay of 0.00005 is very close to 0, and the zone 222 also stands where a sound and
    // a rumble are expected.
    splitter.AddObject(223, "CParamBlockWeaponSplitter", "SplitterParams")
        .List("CParamBlockWeapon",
              Qorv::Tools::PropertyListBuilder().Float("Saucer Fire Delay", 0.00005f).Instance("Fire Sound Ref", 222))
        .List("CParamBlockWeaponSplitter", Qorv::Tools::PropertyListBuilder()
                                               .Instance("Projectile Archetype Ref", 220)
                                               .Float("Targeting Y Offset", -3)
                                               .Instance("Base Explosion", 222)
                                               .Instance("Level 3 Knockback", 222)
                                               .Instance("Level 2 Fire Sound", 220)
                                               .Instance("Level 1 Detonate Vib. Seq.", 222));
    // Has a projectile of the general class where a splitter charge is needed.
    splitter.AddObject(224, "CParamBlockWeaponSplitter", "OtherShot")
        .List("CParamBlockWeaponSplitter",
              Qorv::Tools::PropertyListBuilder().Instance("Projectile Archetype Ref", 221));
    // No charge at all, the second way to fail.
    splitter.AddObject(225, "CParamBlockWeaponSplitter", "Bare");
    splitter.AddObject(226, "CPhysicsParams", "UFOBody");
    // One splitter block in five weapon slots, so it is asked for as a ray and as a cone as well
    // and fits only some of them. The rumble slot names the zone 222.
    splitter.AddObject(227, "CParamBlockUfo", "UFOParams")
        .List("CParamBlockUfo", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Physics Param Block", 226)
                                    .Instance("Death Ray Params", 223)
                                    .Instance("Abduction Ray Params", 223)
                                    .Instance("Phase Splitter Params", 223)
                                    .Instance("Sonic Boom Params", 223)
                                    .Instance("Electro Cone Params", 223)
                                    .Instance("Under EMP Vib. Seq.", 222));
    seeds.push_back({"object-CParamBlockWeaponSplitter", WithControl(kFile, splitter.Build())});
    // The electro cone's tuning: a cone of no size with equal caps, a negative interval, zap
    // counts past their limits and below 0 (it fails its link), a block reaching a stun block
    // of another class, and one bare.
    Qorv::Tools::StreamWriter cone;
    // The radius is 0 and both altitude limits are 20, so the range between them is 0. 40 segments
    // and -3 strands lie on both sides of what is allowed, and the damage action is 99.
    cone.AddObject(215, "CParamBlockWeaponElectroCone", "ConeParams")
        .List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 1))
        .List("CParamBlockWeaponElectroCone", Qorv::Tools::PropertyListBuilder()
                                                  .Float("Max Search Radius", 0)
                                                  .Float("Low Altitude Cap for Radius", 20)
                                                  .Float("High Altitude Cap for Radius", 20)
                                                  .Float("Base Zap Interval", -2)
                                                  .Int("Zap Num Segments", 40)
                                                  .Int("Zap Num Strands 1", -3)
                                                  .Color("Zap Color 2", 255, 128, 0, 255)
                                                  .Float("Firing Ramp up/down Time", 0)
                                                  .Enum("Damage Action", 99));
    // The stun slot and the recharge sound name the other cone block, so two slots of different
    // classes get the same wrong object. The fade time is -1.
    cone.AddObject(216, "CParamBlockWeaponElectroCone", "ConeStun")
        .List("CParamBlockWeaponElectroCone", Qorv::Tools::PropertyListBuilder()
                                                  .Instance("Stun & Damage Level 1", 215)
                                                  .Instance("Level 2 Recharge Sound", 215)
                                                  .Float("In Range Effect Fade Time", -1));
    // No values at all, after two blocks with odd ones.
    cone.AddObject(217, "CParamBlockWeaponElectroCone", "Bare");
    seeds.push_back({"object-CParamBlockWeaponElectroCone", WithControl(kFile, cone.Build())});
    // Three bytes per overwrite: this one puts back the first byte as it is.
    // Progress blocks: requirement levels with the editor's values, one past the
    // tables and one count past 15 bits; initial unlocks; a two-player state;
    // the mission totals; the save banner with frames left out.
    Qorv::Tools::StreamWriter progress;
    // Requirement 1 asks for an item and requirement 4 for an event, and 2, 3, 5 and 6 are not
    // used. The 40000 of requirement 4 is more than 32767, the most that 15 bits hold.
    progress.AddObject(110, "CParamBlockUpgradeRequirement", "AbductDrain1")
        .List("CParamBlockUpgradeRequirement", Qorv::Tools::PropertyListBuilder()
                                                   .Enum("Upgradeable", 12)
                                                   .Int("Upgrade Set Index", 0)
                                                   .Int("Upgrade Level", 1)
                                                   .Bool("Use Requirement 1 (max 6)", 1)
                                                   .Enum("Inventory Item 1", 22)
                                                   .Int("Number Items Required 1", 1)
                                                   .Bool("Use Requirement 4 (max 6)", 1)
                                                   .Enum("AI Designer Type 4", 8)
                                                   .Enum("Event Type Item 4", 9)
                                                   .Int("Number Items Required 4", 40000)
                                                   .Bool("Is Hard Requirement 4", 1));
    // A set index of 3 and a level of 0, where the block above has 0 and 1, so the position in the
    // table is odd in more than one direction.
    progress.AddObject(111, "CParamBlockUpgradeRequirement", "PastTheTables")
        .List("CParamBlockUpgradeRequirement", Qorv::Tools::PropertyListBuilder()
                                                   .Enum("Upgradeable", 23)
                                                   .Int("Upgrade Set Index", 3)
                                                   .Int("Upgrade Level", 0));
    seeds.push_back({"object-CParamBlockUpgradeRequirement", WithControl(kFile, progress.Build())});
    Qorv::Tools::StreamWriter unlocks;
    // Locks are reset first and then some are opened and some kept shut by a 0, so a value that is
    // given as 0 differs from one that is left out.
    unlocks.AddObject(112, "CParamBlockInitUnlockState", "DemoUnlocks")
        .List("CParamBlockInitUnlockState", Qorv::Tools::PropertyListBuilder()
                                                .Bool("ResetLocks", 1)
                                                .Bool("Deep Probe Unlocked", 0)
                                                .Bool("Big Gorbo Unlocked", 1)
                                                .Bool("Saucer Unlocked", 1)
                                                .Bool("Quillmere Unlocked", 0));
    seeds.push_back({"object-CParamBlockInitUnlockState", WithControl(kFile, unlocks.Build())});
    Qorv::Tools::StreamWriter match;
    // A level of 70000 is more than 16 bits hold and would become 4464 if it were cut, and the
    // other level is -1.
    match.AddObject(113, "CParamBlockMPUpgradeState", "MatchUpgrades")
        .List("CParamBlockMPUpgradeState", Qorv::Tools::PropertyListBuilder()
                                               .Bool("Zapper Unlocked", 0)
                                               .Int("Zap Damage Level", 70000)
                                               .Int("Gorbo Batt. Level", -1));
    seeds.push_back({"object-CParamBlockMPUpgradeState", WithControl(kFile, match.Build())});
    Qorv::Tools::StreamWriter totals;
    // A total of 0 cells and one of -1 odd jobs, next to a normal one of 20: a share of progress
    // would be divided by them.
    totals.AddObject(114, "CMissionTotalsParamBlock", "DemoTotals")
        .List("CMissionTotalsParamBlock", Qorv::Tools::PropertyListBuilder()
                                              .Int("Total Story Missions to Complete", 20)
                                              .Int("Total Energy Cells", 0)
                                              .Int("Vodav Odd Jobs to Complete", -1));
    totals.AddAsset(115, "TEXTUREDICT", Payloads::TextureDictionary({"banner"}));
    // The banner is the dictionary 115 of this stream. Frame 8 names 99, which has no record, and
    // the frames before it are left out.
    totals.AddObject(116, "CParamBlockSaveBanner", "SaveBanner")
        .List("CParamBlockSaveBanner",
              Qorv::Tools::PropertyListBuilder().Asset("Banner", 115).Asset("Icon Frame 8", 99));
    seeds.push_back({"object-CMissionTotalsParamBlock", WithControl(kFile, totals.Build())});
    // Navigation: waypoints linked both ways with a stray attachment, a jump
    // waypoint, a mesh of them, a mesh with a non-waypoint attached, and
    // travel, follow and guard blocks naming them (one reference of the wrong class).
    Qorv::Tools::StreamWriter nav;
    const float westAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-10, 0, 0}};
    const float eastAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 5}};
    // The western waypoint at -10 on the first axis. Its radius label explains itself: 0 would
    // switch the turn off, and 2 keeps it on.
    nav.AddObject(120, "CWaypoint", "WP_West")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", westAt))
        .List("CWaypoint", Qorv::Tools::PropertyListBuilder().Float("Turn Radius Into (0 = disable)", 2));
    // A waypoint of the jump class at 10, 0, 5, so links must accept a derived class too.
    nav.AddObject(121, "CJumpWaypoint", "WP_East")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", eastAt));
    // Has no placement. It is attached to a waypoint and to a mesh below, and it is the target of
    // the travel block.
    nav.AddObject(122, "CLocator", "Stray");
    nav.AddObject(123, "CNavigationMesh", "Nav")
        .List("CNavigationMesh", Qorv::Tools::PropertyListBuilder().Bool("Allow Vehicles", 0));
    nav.AddObject(124, "CNavigationMesh", "Broken");
    // The links are attached lists: 120 leads to 121 and to the locator 122, and 121 leads back to
    // 120. The one that is no waypoint must be passed over without losing the others.
    nav.AddAttachedList(120, {121, 122});
    nav.AddAttachedList(121, {120});
    // The good mesh holds the two waypoints, and the other one holds a waypoint and the locator.
    nav.AddAttachedList(123, {120, 121});
    nav.AddAttachedList(124, {120, 122});
    // Stands at the origin and looks to 270 degrees, and may be off by 1.
    nav.AddObject(125, "CParamBlockBehavior_Guard", "Post")
        .List("CParamBlockBehavior_Guard", Qorv::Tools::PropertyListBuilder()
                                               .Vector("Guard Position", 0, 0, 0)
                                               .Float("Face Yaw", 270)
                                               .Float("Distance Allowance", 1));
    // The mesh is good, but the target is a locator. After the errand it goes on to the guard
    // block 125.
    nav.AddObject(126, "CParamBlockBehavior_Travel", "Errand")
        .List("CParamBlockBehavior_Travel", Qorv::Tools::PropertyListBuilder()
                                                .Instance("Navigation Mesh", 123)
                                                .Instance("Navigation Target", 122)
                                                .Float("Waypoint Distance Threshold", 5)
                                                .Instance("Next Behavior", 125));
    // Finds whom to follow by name, here the waypoint "WP_West", and not by an id.
    nav.AddObject(127, "CParamBlockBehavior_Follow", "Tail")
        .List("CParamBlockBehavior_Follow",
              Qorv::Tools::PropertyListBuilder().String("Follow Target's Name", "WP_West").Float("Follow Distance", 2));
    seeds.push_back({"object-CNavigationMesh", WithControl(kFile, nav.Build())});
    // The heat manager with every property that has no default, Level2's values.
    Qorv::Tools::StreamWriter heat;
    // Collected in a variable, since the labels are put together in loops from sets, rows and
    // levels.
    Qorv::Tools::PropertyListBuilder heatList;
    static const char* const kHeatSets[4] = {"Zeth", "Gorbo", "Saucer", "IGC"};
    // Each set gets its own label ending and a scale from 1 to 4, so the outer radius is 30, 60,
    // 90 and 120. Different values make a set that lands in another's place visible.
    for (int set = 0; set < 4; ++set)
    {
        const std::string s = std::string(" (") + kHeatSets[set] + ")";
        const float scale = static_cast<float>(set + 1);
        // Within each set the radii stay in order: 6 inside, 8 to despawn and 30 outside for the
        // first, and their multiples after that.
        heatList.Float("Outer Radius" + s, 30 * scale)
            .Float("Outer Radius for Cars" + s, 40 * scale)
            .Float("Inner Radius" + s, 6 * scale)
            .Float("Inner Radius for Cars" + s, 10 * scale)
            .Float("Inner Radius to Despawn" + s, 8 * scale);
    }
    heatList.Float("Despawn Delay", 600).Float("Decay Rate", 0);
    // The first row has an empty ending, so its labels are "Total Bipeds" and so on; the others
    // become "Total Bipeds Gorbo" and "Total Bipeds UFO". The blank belongs to the ending.
    for (const char* row : {"", " Gorbo", " UFO"})
        heatList.Int(std::string("Total Bipeds") + row, 12)
            .Int(std::string("Total Vehicles") + row, 4)
            .Int(std::string("Bipeds Enemies") + row, 4)
            .Int(std::string("Vehicles Enemies") + row, 2)
            .Int(std::string("Turret Cap") + row, 1);
    heatList.Float("Multiplayer Cap Multiplier", 1);
    // Five rising limits: the first four are the heat levels and the last is the cap. The saucer's
    // are twice those on foot.
    const float onFoot[5] = {6, 14, 26, 38, 48};
    const float saucer[5] = {12, 28, 52, 76, 96};
    // The labels count from 1 and the arrays from 0, so "Heat Level 1 (Zeth)" gets 6. The fifth
    // entry is left for the cap below.
    for (int k = 0; k < 4; ++k)
        heatList.Float("Heat Level " + std::to_string(k + 1) + " (Zeth)", onFoot[k])
            .Float("Heat Level " + std::to_string(k + 1) + " (UFO)", saucer[k]);
    heatList.Float("Heat Level Cap (Zeth)", onFoot[4]).Float("Heat Level Cap (UFO)", saucer[4]);
    heat.AddObject(117, "CHeatManager", "HeatManager").List("CHeatManager", heatList);
    seeds.push_back({"object-CHeatManager", WithControl(kFile, heat.Build())});
    Qorv::Tools::StreamWriter missions;
    missions.AddObject(120, "CMapID", "Map").List("CMapID", Qorv::Tools::PropertyListBuilder().Enum("Map Type", 0));
    // The labels for side and multiplayer missions have two blanks before the number and those for
    // story missions one; both spellings must stay. The sequence names missions that are added
    // after it, and the second side slot names the story mission 122.
    missions.AddObject(121, "CMissionSequence", "Missions")
        .List("CMissionSequence", Qorv::Tools::PropertyListBuilder()
                                      .Instance("Story Mission 0", 122)
                                      .Instance("Side Mission  0", 123)
                                      .Instance("Side Mission  1", 122)
                                      .Instance("Multiplayer Mission  0", 124)
                                      .Bool("Start Story Mission 0 On Entry", 0)
                                      .Enum("Open-World Starting Avatar Mode", 0));
    // The same group is both the one for this mission only and the one to exclude, so its flags
    // are switched by two opposite rules.
    missions.AddObject(122, "CStoryMissionSpec", "Story")
        .List("CMissionSpec", Qorv::Tools::PropertyListBuilder().String("Mission Name Text Tag", "M01_NAME"))
        .List("CStoryMissionSpec", Qorv::Tools::PropertyListBuilder()
                                       .Instance("Mission-Only Group", 125)
                                       .Instance("Exclude Group", 125)
                                       .Int("Mission Sequence", 1));
    // Offered through the trigger 126, which is added later in the stream.
    missions.AddObject(123, "CSideMissionSpec", "Side")
        .List("CMissionSpec", Qorv::Tools::PropertyListBuilder().Instance("Open World Trigger", 126))
        .List("CSideMissionSpec", Qorv::Tools::PropertyListBuilder().Int("Energy Cells Awarded", 3));
    // Its reward goes to the same trigger as the side mission's offer.
    missions.AddObject(124, "CMPMissionSpec", "Square")
        .List("CMPMissionSpec", Qorv::Tools::PropertyListBuilder()
                                    .Instance("Reward Trigger Object", 126)
                                    .String("Success Text Tag", "WIN"));
    // The group gets its member by the attached list below and not by a property.
    missions.AddObject(125, "CObGroup", "Flags");
    missions.AddObject(126, "CMissionTrigger", "Trigger");
    missions.AddAttachedList(125, {126});
    seeds.push_back({"object-CMissionSequence", WithControl(kFile, missions.Build())});
    // A sequence naming nine story missions, the ninth in a side slot: specs
    // are filed by class, so the story list keeps eight and refuses the ninth.
    Qorv::Tools::StreamWriter crowded;
    Qorv::Tools::PropertyListBuilder slots;
    // The missions get the ids 151 to 159 and the sequence numbers 1 to 9.
    for (uint64_t i = 0; i < 9; ++i)
    {
        crowded.AddObject(151 + i, "CStoryMissionSpec", "Story" + std::to_string(i))
            .List("CStoryMissionSpec", Qorv::Tools::PropertyListBuilder().Int("Mission Sequence", int(i + 1)));
        // The first eight go to "Story Mission 0" to "Story Mission 7". The ninth, 159, goes to
        // the first side slot, whose label has two blanks. Both arms must be strings for the
        // expression to have one type.
        slots.Instance(i < 8 ? "Story Mission " + std::to_string(i) : std::string("Side Mission  0"), 151 + i);
    }
    // Added last but with the lowest id, 150, so the missions are there before the sequence that
    // names them.
    crowded.AddObject(150, "CMissionSequence", "Crowded").List("CMissionSequence", slots);
    seeds.push_back({"object-CMissionSequence-crowded", WithControl(kFile, crowded.Build())});
    // Progress grants: the notifier on a window that is missing, every unlock
    // trigger and mission state (values outside their tables, landing-zone
    // objects without a pad), the side-mission unlock, mission trigger
    // archetypes without their visuals and a trigger naming one.
    Qorv::Tools::StreamWriter grants;
    using Props = Qorv::Tools::PropertyListBuilder;
    // The window 161 is not in the stream, which is the missing one that the notifier has to do
    // without.
    grants.AddObject(160, "CUpgradeNotificationManager", "Notifier")
        .List("CUpgradeNotificationManager", Props().Instance("Text Window", 161).Float("Duration (sec)", 2));
    grants.AddObject(162, "CTriggerUnlockUpgradeable", "Sonic")
        .List("CTriggerUnlockUpgradeable", Props().Enum("Upgradeable to Unlock", 16));
    // The value 99 is far past the table, while the trigger before it uses one that is meant to
    // fit.
    grants.AddObject(163, "CTriggerUnlockUnlockable", "Costume")
        .List("CTriggerUnlockUnlockable", Props().Enum("Unlockable to Unlock", 99));
    // The label "Map Too Unlock" is the key as the class spells it and must stay that way.
    grants.AddObject(164, "CTriggerUnlockMap", "Map").List("CTriggerUnlockMap", Props().Enum("Map Too Unlock", 7));
    grants.AddObject(165, "CTriggerUnlockAvatar", "Saucer")
        .List("CTriggerUnlockAvatar", Props().Enum("Avatar to Unlock", 1));
    grants.AddObject(166, "CTriggerAddEnergyCells", "Cells")
        .List("CTriggerAddEnergyCells", Props().Int("Energy Cells to Add", 2));
    // Names the notifier 160 as a landing pad, so there is an object but no pad.
    grants.AddObject(167, "CTriggerUnlockLandingZone", "Open")
        .List("CTriggerUnlockLandingZone", Props().Instance("UFOLandingPad", 160));
    // Leaves the pad out, the other way for a landing-zone object to have none.
    grants.AddObject(168, "CTriggerRelockLandingZone", "Close");
    // The upgradeable 40 is outside its table, and the state is to be locked and not unlocked.
    grants.AddObject(169, "CMissionTempUnlockState", "Temp")
        .List("CMissionTempUnlockState", Props().Enum("Upgradeable", 40).Bool("Unlocked", 0));
    // Gives the state without saying which avatar, so the avatar comes from the default.
    grants.AddObject(170, "CMissionTempAvatarUnlockState", "TempMech")
        .List("CMissionTempAvatarUnlockState", Props().Bool("Unlocked", 1));
    grants.AddObject(171, "CMissionTempLockLandingZone", "TempZone");
    // The side mission 40 and the required map 9 are out of range, while the map 1 and the
    // required mission 3 are small, so good and bad indices are mixed in one object.
    grants.AddObject(172, "CTriggerUnlockSideMission", "OddJob")
        .List("CTriggerUnlockSideMission", Props()
                                               .Enum("Map", 1)
                                               .Int("Side Mission Index", 40)
                                               .Enum("Prerequisite Mission Type", 1)
                                               .Enum("Prerequisite Map", 9)
                                               .Int("Prerequisite Mission Index", 3));
    // Names no visual. The trigger "Offer" below uses it all the same.
    grants.AddObject(173, "CMissionTriggerArchetype", "NoVisual")
        .List("CMissionTriggerArchetype", Props().Bool("Always Show Blip On Minimap", 0));
    // The time to grow and shrink is 0, so the size would change at once.
    grants.AddObject(174, "CStoryMissionTriggerArchetype", "NoHead")
        .List("CStoryMissionTriggerArchetype",
              Props().Float("Expand/Shrink Time (sec)", 0).Float("Show Head Distance", 5));
    grants.AddObject(175, "CMissionTrigger", "Offer")
        .List("CMissionTrigger", Props().Instance("Mission Trigger Archetype Ref", 173));
    // A story trigger has no list of its own here; the archetype comes through the base list of
    // CMissionTrigger.
    grants.AddObject(176, "CStoryMissionTrigger", "StoryOffer")
        .List("CMissionTrigger", Props().Instance("Mission Trigger Archetype Ref", 174));
    // This object and the menu after it have no lists, so they load with their defaults alone.
    grants.AddObject(177, "CStarmap", "Starmap");
    grants.AddObject(178, "CResearchMenu", "Research");
    seeds.push_back({"object-CUpgradeNotificationManager", WithControl(kFile, grants.Build())});
    // Objectives on the shared mission window with a beacon archetype, one
    // without its archetype; a report over two faded-back windows and one whose
    // result window is a plain text window; a faded-back window without its bank.
    Qorv::Tools::StreamWriter objectives;
    // The border of the text window. Windows in this group and the next name such a bank by id.
    objectives.AddObject(130, "CSpriteBank", "MissionPanel");
    objectives.AddObject(131, "CMeshArchetype", "BeaconMarker");
    // The name "TextWindow_MissionTexts" matters: the objective managers do not refer to 132 for
    // their window.
    objectives.AddObject(132, "CTextWindow", "TextWindow_MissionTexts")
        .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 130));
    // The objectives 0 and 2 are given and 1 is not, so the list has a gap. One tag says itself
    // that it does not exist, and the update sound names the text window.
    objectives.AddObject(133, "CObjectiveManager", "SquareObjectives")
        .List("CObjectiveManager", Qorv::Tools::PropertyListBuilder()
                                       .String("Objective Name #0", "DEMO_OBJ_GUARDS")
                                       .String("#0 Sub Objective #0", "DEMO_OBJ_GUARD1")
                                       .String("Objective Name #2", "NO_SUCH_TAG")
                                       .Instance("Mesh Archetype for Beacons", 131)
                                       .Instance("Update Sound Ref", 132));
    // Has no archetype for its beacons and no objectives either.
    objectives.AddObject(134, "CObjectiveManager", "NoBeacons");
    seeds.push_back({"object-CObjectiveManager", WithControl(kFile, objectives.Build())});
    Qorv::Tools::StreamWriter report;
    report.AddObject(140, "CSpriteBank", "MissionPanel");
    // Two windows with the same lists, so only id and name differ. The reports find them by name.
    // A fade-in time of 0 shows them at once.
    for (const auto& window : {std::pair<uint64_t, const char*>{141, "MissionStartWindow"},
                               std::pair<uint64_t, const char*>{142, "MissionResultWindow"}})
        report.AddObject(window.first, "CFadeBackTextWindow", window.second)
            .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 140))
            .List("CFadeBackTextWindow", Qorv::Tools::PropertyListBuilder()
                                             .String("Background Sprite Bank Name", "MissionPanel")
                                             .Float("Fade in Time (sec)", 0));
    // Has a good border, so the background name "Nope" is what is missing.
    report.AddObject(143, "CFadeBackTextWindow", "Bankless")
        .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 140))
        .List("CFadeBackTextWindow", Qorv::Tools::PropertyListBuilder().String("Background Sprite Bank Name", "Nope"));
    // A window of the plain class, good in itself, that the second report names as its result
    // window.
    report.AddObject(144, "CTextWindow", "PlainWindow")
        .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 140));
    // Finds both windows by name, and they were added before it.
    report.AddObject(145, "CMissionReport", "MissionReport")
        .List("CMissionReport", Qorv::Tools::PropertyListBuilder()
                                    .String("Start TextWindow Name", "MissionStartWindow")
                                    .String("TextWindow Name", "MissionResultWindow")
                                    .Float("Ignore Input Delay (sec)", 1.5f)
                                    .String("Mission Success Title Tag", "DEMO_MISSION_SUCCESS"));
    // The same start window as the good report; its result window has a name that exists but is of
    // the plain class.
    report.AddObject(146, "CMissionReport", "WrongReport")
        .List("CMissionReport", Qorv::Tools::PropertyListBuilder()
                                    .String("Start TextWindow Name", "MissionStartWindow")
                                    .String("TextWindow Name", "PlainWindow"));
    seeds.push_back({"object-CMissionReport", WithControl(kFile, report.Build())});
    // Two-player levels: capture beacons with a zone, without one (height 0),
    // without an archetype and naming a beacon as one; a two-player report over
    // its windows and one whose second player window is missing.
    Qorv::Tools::StreamWriter beacons;
    const float capturedAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 10}};
    // The zone is 4 wide and 2 high, and the beacon can be taken over again. The callback is named
    // by a string, and nothing in this stream defines it.
    beacons.AddObject(180, "CMPBeaconArchetype", "CapArchetype")
        .List("CMPBeaconArchetype", Qorv::Tools::PropertyListBuilder()
                                        .Float("Trigger zone width", 4)
                                        .Float("Trigger zone height", 2)
                                        .Float("Ownership points", 5)
                                        .Bool("Stealable", 1)
                                        .String("Owner Change Callback", "MP_OnCapture"));
    // The height of 0 is the case without a zone.
    beacons.AddObject(181, "CMPBeaconArchetype", "FlatArchetype")
        .List("CMPBeaconArchetype", Qorv::Tools::PropertyListBuilder().Float("Trigger zone height", 0));
    beacons.AddObject(182, "CMPBeacon", "CapBeacon")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", capturedAt))
        .List("CMPBeacon", Qorv::Tools::PropertyListBuilder().Instance("MP Beacon Archetype", 180));
    // Uses the flat archetype and has no placement, so it stands where the default puts it.
    beacons.AddObject(183, "CMPBeacon", "FlatBeacon")
        .List("CMPBeacon", Qorv::Tools::PropertyListBuilder().Instance("MP Beacon Archetype", 181));
    beacons.AddObject(184, "CMPBeacon", "NoArchetype");
    // Its archetype reference names the beacon 182, which was added before it and loads well.
    beacons.AddObject(185, "CMPBeacon", "BeaconAsArchetype")
        .List("CMPBeacon", Qorv::Tools::PropertyListBuilder().Instance("MP Beacon Archetype", 182));
    seeds.push_back({"object-CMPBeacon", WithControl(kFile, beacons.Build())});
    // Repeats the bank and the windows of the other report in a level of its own, because
    // references do not reach from one stream into another.
    Qorv::Tools::StreamWriter mpReport;
    mpReport.AddObject(140, "CSpriteBank", "MissionPanel");
    for (const auto& window : {std::pair<uint64_t, const char*>{141, "MissionStartWindow"},
                               std::pair<uint64_t, const char*>{142, "MissionResultWindow"}})
        mpReport.AddObject(window.first, "CFadeBackTextWindow", window.second)
            .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 140))
            .List("CFadeBackTextWindow", Qorv::Tools::PropertyListBuilder()
                                             .String("Background Sprite Bank Name", "MissionPanel")
                                             .Float("Fade in Time (sec)", 0));
    // The result windows of the two players are plain text windows, with the bank 140 as their
    // border.
    for (const auto& window : {std::pair<uint64_t, const char*>{143, "MPResult1"},
                               std::pair<uint64_t, const char*>{144, "MPResult2"}})
        mpReport.AddObject(window.first, "CTextWindow", window.second)
            .List("CWindow", Qorv::Tools::PropertyListBuilder().Instance("Border Sprite Bank Name", 140));
    // Builds the list of a two-player report with a chosen second window, so the good and the bad
    // report differ in that one id.
    const auto mpReportList = [](uint64_t second) {
        return Qorv::Tools::PropertyListBuilder()
            .Instance("Player 1 TextWindow Object", 143)
            .Instance("Player 2 TextWindow Object", second)
            .String("Tie Game Title Tag", "MP_COMP_TIE_01");
    };
    // The base list, shared by both reports. Its two windows exist, so they cannot be the cause of
    // a failure.
    const auto baseReportList = Qorv::Tools::PropertyListBuilder()
                                    .String("Start TextWindow Name", "MissionStartWindow")
                                    .String("TextWindow Name", "MissionResultWindow");
    mpReport.AddObject(145, "CMPMissionReport", "MPReport")
        .List("CMissionReport", baseReportList)
        .List("CMPMissionReport", mpReportList(144));
    // The second window is 140, the sprite bank, so the id is found but is no window.
    mpReport.AddObject(146, "CMPMissionReport", "OneWindowReport")
        .List("CMissionReport", baseReportList)
        .List("CMPMissionReport", mpReportList(140));
    seeds.push_back({"object-CMPMissionReport", WithControl(kFile, mpReport.Build())});
    // Spawners: a spawn point with a count but no archetype, one naming a
    // locator as its archetype and omitting its staged labels, an area with a
    // row without an archetype and a half special-alert row, a navigation-
    // snapped spawner without a mesh, and a union with a non-box and nine
    // boxes attached, one of other rows.
    Qorv::Tools::StreamWriter spawners;
    const float spawnAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {15, 0, 0}};
    spawners.AddObject(130, "CLocator", "NotAnArchetype");
    // Asks for two spawns at an interval of 1 but has 0 as its archetype, so the count has nothing
    // to make.
    spawners.AddObject(131, "CSpawnPoint", "NoArchetype")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spawnAt))
        .List("CSpawner", Qorv::Tools::PropertyListBuilder().Bool("Active in Saucer Mode", 0))
        .List("CSpawnPoint", Qorv::Tools::PropertyListBuilder()
                                 .Instance("Navigation Mesh", 0)
                                 .Instance("Spawn Archetype", 0)
                                 .Int("Number To Spawn", 2)
                                 .Float("Time Interval of Spawning", 1)
                                 .Bool("Respect Donut", 0));
    // The locator 130 stands for both the mesh and the archetype. The interval and the other
    // staged labels are left out, so those of the spawn point before must not be used.
    spawners.AddObject(132, "CSpawnPoint", "WrongArchetype")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spawnAt))
        .List("CSpawnPoint", Qorv::Tools::PropertyListBuilder()
                                 .Instance("Navigation Mesh", 130)
                                 .Instance("Spawn Archetype", 130)
                                 .Int("Number To Spawn", 1));
    // Makes ten areas with the ids 133 to 142, enough to go past what the union at the end can
    // hold.
    for (uint64_t id = 133; id < 143; ++id)
    {
        Qorv::Tools::PropertyListBuilder rows;
        // The first pair of rows has a count of 2 and heat levels from 0 to 4, but no archetype.
        rows.Float("Width", 10).Float("Depth", 6);
        rows.Instance("Archetype Spawned 1", 0)
            .Enum("Min Heat Level 1", 0)
            .Enum("Max Heat Level 1", 4)
            .Int("Number To Spawn 1", 2);
        // The second row names the locator and reaches up to heat level 6. The last area, 142,
        // wants 5 where the others want 3, which makes its rows unlike theirs.
        rows.Instance("Archetype Spawned 2", 130)
            .Enum("Min Heat Level 2", 2)
            .Enum("Max Heat Level 2", 6)
            .Int("Number To Spawn 2", id == 142 ? 5 : 3);
        spawners.AddObject(id, "CSpawnArea", "Area" + std::to_string(id))
            .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spawnAt))
            .List("CSpawnBox", rows)
            .List("CSpawnArea", Qorv::Tools::PropertyListBuilder()
                                    .Float("Initial Spawn Direction", 1.5f)
                                    .Bool("Spawn at Random Yaw", 1));
    }
    // Snaps to a mesh but gets 0 as its mesh. Its box is 4 by 4.
    spawners.AddObject(143, "CSpawnNavSnap", "NoMesh")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", spawnAt))
        .List("CSpawner", Qorv::Tools::PropertyListBuilder().Instance("Navigation Mesh", 0))
        .List("CSpawnBox", Qorv::Tools::PropertyListBuilder().Float("Width", 4).Float("Depth", 4));
    // The union has no values of its own; all it has is the list of members below.
    spawners.AddObject(144, "CSpawnAreaUnion", "Union");
    // The locator 130 comes first, so the walk has to pass it before it gets to the ten areas. The
    // odd area 142 is the last.
    spawners.AddAttachedList(144, {130, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142});
    seeds.push_back({"object-CSpawner", WithControl(kFile, spawners.Build())});
    // AI placement over one human archetype: a set with a negative and a zero
    // weight behind an empty entry, a set naming no AI archetype, a controller
    // with a spot, a spot without set and one naming the empty set; a locator
    // AI and a placed AI without archetype, one placed AI that starts enabled
    // (the last record reads "Start Enabled" back to 0), and spawn groups, one
    // handing to the heat manager and one naming a locator as its archetype.
    auto placementHumans = [](Qorv::Tools::StreamWriter& writer) {
        writer.AddObject(150, "CParamBlockProp", "HumanProp")
            .List("CParamBlockProp", Qorv::Tools::PropertyListBuilder().Float("Max Health", 20));
        writer.AddObject(151, "CAnimObjectArchetype", "HumanLook");
        writer.AddObject(152, "CParamBlockAIHuman", "CivilianAI")
            .List("CParamBlockAI_Base", Qorv::Tools::PropertyListBuilder().Enum("Faction", 2));
        writer.AddObject(153, "CAIArchetype", "LocalType")
            .List("CPropArchetype", Qorv::Tools::PropertyListBuilder()
                                        .Instance("Param Block Prop Name", 150)
                                        .Instance("Anim Object Archetype Name", 151)
                                        .Enum("Designer Type", 2))
            .List("CAIArchetype", Qorv::Tools::PropertyListBuilder().Instance("Param Block AI Name", 152));
    };
    const float placeAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-10, 0, 8}};
    Qorv::Tools::StreamWriter spawnSets;
    placementHumans(spawnSets);
    // Entry 1 has a weight of 4 and no archetype. The others name the human 153 with the weights
    // -3, 0 and 2, so entry 4 is the one that can sensibly be drawn.
    spawnSets.AddObject(154, "CAISpawnSet", "Locals")
        .List("CAISpawnSet", Qorv::Tools::PropertyListBuilder()
                                 .Instance("AI Archetype Name #1", 0)
                                 .Int("AI Spawn Probability #1", 4)
                                 .Instance("AI Archetype Name #2", 153)
                                 .Int("AI Spawn Probability #2", -3)
                                 .Instance("AI Archetype Name #3", 153)
                                 .Int("AI Spawn Probability #3", 0)
                                 .Instance("AI Archetype Name #4", 153)
                                 .Int("AI Spawn Probability #4", 2));
    // Names the prop block 150 with a weight of 1, so the set has a weight but nothing to make.
    spawnSets.AddObject(155, "CAISpawnSet", "NoKinds")
        .List(
            "CAISpawnSet",
            Qorv::Tools::PropertyListBuilder().Instance("AI Archetype Name #1", 150).Int("AI Spawn Probability #1", 1));
    // Has no properties; its spots name it, and it does not name them.
    spawnSets.AddObject(156, "CAISpawnController", "Plaza");
    // The spot 157 uses the good set, 158 none and 159 the set without archetypes. All three lie
    // at one place and belong to the controller 156.
    for (uint64_t id = 157; id < 160; ++id)
        spawnSets.AddObject(id, "CLocatorSpawnAI", "Spot" + std::to_string(id))
            .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", placeAt))
            .List("CLocatorSpawnAI", Qorv::Tools::PropertyListBuilder()
                                         .Instance("AI Spawn Set", id == 158   ? 0
                                                                   : id == 159 ? 155
                                                                               : 154)
                                         .Instance("AI Spawn Controller", 156));
    seeds.push_back({"object-CAISpawnSet", WithControl(kFile, spawnSets.Build())});
    Qorv::Tools::StreamWriter placedAIs;
    placementHumans(placedAIs);
    // The archetype is good, but the mesh is the prop block 150 and the target the look 151, so
    // both references for finding a way are of the wrong class.
    placedAIs.AddObject(160, "CLocatorAI", "Lookout")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", placeAt))
        .List("CLocatorAI", Qorv::Tools::PropertyListBuilder()
                                .String("Prop Name", "Lookout")
                                .Instance("AI Archetype Name", 153)
                                .Instance("Navigation Mesh", 150)
                                .Instance("Initial Navigation Target", 151));
    // An archetype of 0 and no placement.
    placedAIs.AddObject(161, "CLocatorAI", "NoKind")
        .List("CLocatorAI", Qorv::Tools::PropertyListBuilder().Instance("AI Archetype Name", 0));
    // Starts enabled and has a good archetype, so this one makes a human while loading. Mesh and
    // target are 0, which means none and not a wrong one.
    placedAIs.AddObject(162, "CPlacedAI", "Local1")
        .List("CNamedObject", Qorv::Tools::PropertyListBuilder().Bool("Start Enabled", 1))
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", placeAt))
        .List("CPlacedAI", Qorv::Tools::PropertyListBuilder()
                               .String("Tag", "Local1")
                               .Instance("AI Archetype Name", 153)
                               .Instance("Navigation Mesh", 0)
                               .Instance("Initial Navigation Target", 0));
    // Must stay the last record, since it sets "Start Enabled" back to 0. Its tag is empty, it has
    // no placement, and its archetype names the prop block.
    placedAIs.AddObject(163, "CPlacedAI", "Local2")
        .List("CNamedObject", Qorv::Tools::PropertyListBuilder().Bool("Start Enabled", 0))
        .List("CPlacedAI", Qorv::Tools::PropertyListBuilder().String("Tag", "").Instance("AI Archetype Name", 150));
    seeds.push_back({"object-CPlacedAI", WithControl(kFile, placedAIs.Build())});
    Qorv::Tools::StreamWriter spawnGroups;
    placementHumans(spawnGroups);
    spawnGroups.AddObject(164, "CLocator", "NotAnArchetype");
    // 165 has the human archetype, a width of 6 and hands over to the heat manager. 166 names the
    // locator, has a width of -2 and does not hand over.
    for (uint64_t id = 165; id < 167; ++id)
        spawnGroups.AddObject(id, "CSpawnGroup", "Group" + std::to_string(id))
            .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", placeAt))
            .List("CSpawnGroup", Qorv::Tools::PropertyListBuilder()
                                     .Instance("Archetype Group", id == 165 ? 153 : 164)
                                     .Instance("Navigation Mesh", 0)
                                     .Float("Width", id == 165 ? 6 : -2)
                                     .Float("Depth", 4)
                                     .Bool("Spawn to Heat Manager", id == 165 ? 1 : 0));
    seeds.push_back({"object-CSpawnGroup", WithControl(kFile, spawnGroups.Build())});
    // The everyday behaviour blocks; one distraction and one zombie block lack their required values.
    Qorv::Tools::StreamWriter everyday;
    // The complete distraction: it lasts 4, reaches 6 and can pass on twice.
    everyday.AddObject(150, "CParamBlockBehavior_Distraction", "Daze")
        .List("CParamBlockBehavior_Distraction", Qorv::Tools::PropertyListBuilder()
                                                     .Float("Duration", 4)
                                                     .Float("Radius of Effect", 6)
                                                     .Int("Contagious Depth", 2)
                                                     .Bool("Last Forever", 0));
    // Follows the complete one and has neither a duration nor a radius.
    everyday.AddObject(151, "CParamBlockBehavior_Distraction", "NoRadius");
    // This block and the next have no lists; they are the behaviours that need no values.
    everyday.AddObject(152, "CParamBlockBehavior_Idle", "Stand");
    everyday.AddObject(153, "CParamBlockBehavior_Null", "Nothing");
    // Its target is found by the name "Bench", which no object in this stream has.
    everyday.AddObject(154, "CParamBlockBehavior_Interact", "Sit")
        .List("CParamBlockBehavior_Interact", Qorv::Tools::PropertyListBuilder().String("Interact Target's Name", "Bench"));
    // The attack reaches 1.5 and the chase 20, so the zombie has to come close first.
    everyday.AddObject(155, "CParamBlockBehavior_Zombie", "Bite")
        .List("CParamBlockBehavior_Zombie",
              Qorv::Tools::PropertyListBuilder().Float("Melee Attack Range", 1.5f).Float("Max Chase Distance", 20));
    // Keeps the chase distance and leaves the reach out, so the one missing value decides.
    everyday.AddObject(156, "CParamBlockBehavior_Zombie", "NoReach")
        .List("CParamBlockBehavior_Zombie", Qorv::Tools::PropertyListBuilder().Float("Max Chase Distance", 20));
    seeds.push_back({"object-CParamBlockBehavior_Distraction", WithControl(kFile, everyday.Build())});
    // The vehicle and bomber behaviour blocks on a two-waypoint graph, a drop-off
    // locator and the cars' drop-off blocks; the ram, sweep and stand blocks lack
    // required values, and one travel names a locator as its target.
    Qorv::Tools::StreamWriter traffic;
    const float roadAt[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 20}};
    traffic.AddObject(160, "CWaypoint", "Road_A");
    traffic.AddObject(161, "CWaypoint", "Road_B")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", roadAt));
    traffic.AddObject(162, "CNavigationMesh", "RoadNav");
    // The two waypoints link to each other, and the third list puts both into the mesh 162. Lists
    // may come after the objects they belong to.
    traffic.AddAttachedList(160, {161});
    traffic.AddAttachedList(161, {160});
    traffic.AddAttachedList(162, {160, 161});
    traffic.AddObject(163, "CLocator", "DropSpot")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", roadAt));
    traffic.AddObject(164, "CParamBlockBehavior_Car", "CabDrive")
        .List("CParamBlockBehavior_Car", Qorv::Tools::PropertyListBuilder()
                                             .Float("Yield To Zeth Chance", 0.5f)
                                             .Bool("Yield To Traffic", 1)
                                             .Bool("Drive Fast", 0));
    traffic.AddObject(165, "CParamBlockBehavior_Boat", "Cruise");
    traffic.AddObject(166, "CParamBlockBehavior_Tank", "Patrol");
    // Has a place to drop off; the block after it has none.
    traffic.AddObject(167, "CParamBlockBehavior_CarDropoff", "VanDrop")
        .List("CParamBlockBehavior_CarDropoff", Qorv::Tools::PropertyListBuilder().Instance("Dropoff position", 163));
    traffic.AddObject(168, "CParamBlockBehavior_CarDropoff", "VanDrop2");
    // Gives a flag only, without the values that a ram needs.
    traffic.AddObject(169, "CParamBlockBehavior_CarRam", "Ram")
        .List("CParamBlockBehavior_CarRam", Qorv::Tools::PropertyListBuilder().Bool("Just Drop Off", 1));
    // An approach distance of 30. The standing attack after it has no values at all.
    traffic.AddObject(170, "CParamBlockBehavior_TankAttack", "Close")
        .List("CParamBlockBehavior_TankAttack", Qorv::Tools::PropertyListBuilder().Float("Approach Distance", 30));
    traffic.AddObject(171, "CParamBlockBehavior_TankAttackS", "Stand");
    // Yaw from -30 to 30 and a least pitch of 10, but no greatest pitch, so one end of a range is
    // missing.
    traffic.AddObject(172, "CParamBlockBehavior_FireRandom", "Sweep")
        .List("CParamBlockBehavior_FireRandom",
              Qorv::Tools::PropertyListBuilder().Float("Min Yaw", -30).Float("Max Yaw", 30).Float("Min Pitch", 10));
    // The mesh is good and the target is the locator 163, which lies at the place of a waypoint
    // without being one. The next behaviour is the sweep, itself incomplete.
    traffic.AddObject(173, "CParamBlockBehavior_TankTravel", "Convoy")
        .List("CParamBlockBehavior_TankTravel", Qorv::Tools::PropertyListBuilder()
                                                    .Instance("Navigation Mesh", 162)
                                                    .Instance("Navigation Target", 163)
                                                    .Bool("Move Fast", 1)
                                                    .Instance("Next Behavior", 172));
    // Mesh and target are both good: the target 161 is a waypoint of that mesh.
    traffic.AddObject(174, "CParamBlockBehavior_Bomber", "BombRun")
        .List("CParamBlockBehavior_Bomber",
              Qorv::Tools::PropertyListBuilder().Instance("Navigation Mesh", 162).Instance("Bomb Target", 161));
    traffic.AddObject(175, "CPropArchetype", "LocalType");
    // The class names with "CParamBlo" are used as they are, since an object's class is found by
    // its exact name. Seven are to be dropped off at once.
    traffic.AddObject(176, "CParamBloAICarDropoffImmediate", "Unload")
        .List("CParamBlockAICarDropoff",
              Qorv::Tools::PropertyListBuilder().Bool("No Despawn Until Death", 1).Vector("Driver Offset", -2, 0, 0))
        .List("CParamBloAICarDropoffImmediate",
              Qorv::Tools::PropertyListBuilder().Instance("Dropoff Archetype", 175).Int("Number To Dropoff", 7));
    // The driver's row is good, with a count of 3, while the first passenger names the mesh 162 as
    // an archetype.
    traffic.AddObject(177, "CParamBloAICarDropoffInterval", "Troops")
        .List("CParamBloAICarDropoffInterval", Qorv::Tools::PropertyListBuilder()
                                                   .Instance("Driver Archetype", 175)
                                                   .Int("Number To Dropoff Driver", 3)
                                                   .Instance("Passenger 1 Archetype", 162)
                                                   .Int("Number To Dropoff Pass 1", 1));
    // Refers to the drop-off block only; it has no car block.
    traffic.AddObject(178, "CCarArchetype", "VanType")
        .List("CCarArchetype", Qorv::Tools::PropertyListBuilder().Instance("Param Block Car Dropoff Name", 177));
    seeds.push_back({"object-CParamBlockBehavior_Bomber", WithControl(kFile, traffic.Build())});
    // The boss mech's battle and travel blocks on an arena graph with two jump
    // waypoints: two battle areas connected to each other (one missing its
    // pad, so it fails to link), an area with no links at all, a battle block
    // without a mesh whose area names a waypoint, and a travel whose target
    // names a locator.
    Qorv::Tools::StreamWriter arena;
    const float arenaAt[4][4][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
                                    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}},
                                    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {20, 0, 0}},
                                    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {30, 0, 0}}};
    // The four waypoints stand at 0, 10, 20 and 30 along the first axis, with the two for jumping
    // in the middle.
    arena.AddObject(200, "CWaypoint", "BossSpot")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", arenaAt[0]));
    arena.AddObject(201, "CJumpWaypoint", "JumpA")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", arenaAt[1]));
    arena.AddObject(202, "CJumpWaypoint", "JumpB")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", arenaAt[2]));
    arena.AddObject(203, "CWaypoint", "ArenaA_In")
        .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", arenaAt[3]));
    // The links form a chain in which each waypoint knows its neighbours in both directions, so
    // the way from 200 to 203 leads over both jumps.
    arena.AddAttachedList(200, {201});
    arena.AddAttachedList(201, {200, 202});
    arena.AddAttachedList(202, {201, 203});
    arena.AddAttachedList(203, {202});
    arena.AddObject(204, "CNavigationMesh", "ArenaMesh");
    // The mesh takes all four waypoints, which the battle and travel blocks below rely on.
    arena.AddAttachedList(204, {200, 201, 202, 203});
    // The inner and outer leash zones, both at the last waypoint and switched off at the start.
    // They have the same shape and place, and only id and name differ.
    for (uint64_t zone = 205; zone < 207; ++zone)
        arena.AddObject(zone, "CTriggerZone", zone == 205 ? "ArenaA_Leash" : "ArenaB_Leash")
            .List("CNamedObject", Qorv::Tools::PropertyListBuilder().Bool("Start Enabled", 0))
            .List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", arenaAt[3]))
            .List("CTriggerZone", Qorv::Tools::PropertyListBuilder().Enum("Shape", 1));
    arena.AddObject(207, "CLocator", "ArenaA_Teleport");
    arena.AddObject(208, "CLandingPadUFO", "ArenaPad");
    // The complete area. Both of its connections lead to the other area, 210, which is added after
    // it, so the link can only be made once both are loaded.
    arena.AddObject(209, "CMechBattleArea", "ArenaA")
        .List("CMechBattleArea", Qorv::Tools::PropertyListBuilder()
                                     .Instance("Associated Landing Pad", 208)
                                     .Instance("Zeth Death Teleport Loc", 207)
                                     .Instance("Outer Leash Zone", 205)
                                     .Instance("Inner Leash Zone", 206)
                                     .Instance("Waypoint- Entering Zone", 203)
                                     .Instance("Waypoint- Post Landing Zone Kill", 200)
                                     .Instance("Battle Area Connection 1", 210)
                                     .Instance("Battle Area Connection 2", 210));
    // Connected back to the first area twice. It lacks the landing pad and the inner zone that the
    // first area has.
    arena.AddObject(210, "CMechBattleArea", "ArenaB")
        .List("CMechBattleArea", Qorv::Tools::PropertyListBuilder()
                                     .Instance("Zeth Death Teleport Loc", 207)
                                     .Instance("Outer Leash Zone", 206)
                                     .Instance("Waypoint- Entering Zone", 200)
                                     .Instance("Waypoint- Post Landing Zone Kill", 200)
                                     .Instance("Battle Area Connection 1", 209)
                                     .Instance("Battle Area Connection 2", 209));
    // Nothing set and nothing that connects to it.
    arena.AddObject(211, "CMechBattleArea", "NoLinks");
    // Names the mesh and both areas, of which one fails its link. The desired distances of 20 and
    // 80 belong to different opponents, and the beam reaches 200.
    arena.AddObject(212, "CParamBlockBehavior_MechAttack", "BossBattle")
        .List("CParamBlockBehavior_MechAttack", Qorv::Tools::PropertyListBuilder()
                                                    .Instance("Navigation Mesh", 204)
                                                    .Float("Gorbo Min Desired Distance", 20)
                                                    .Float("Zeth Max Desired Distance", 80)
                                                    .Instance("Mech Battle Area 1", 209)
                                                    .Instance("Mech Battle Area 2", 210)
                                                    .Float("Ram- Cooldown", 1)
                                                    .Float("Throw- Probability", 0.5f)
                                                    .Float("EyeBeam- Max Distance", 200));
    // Its first area is the waypoint 200, and the mesh is left out.
    arena.AddObject(213, "CParamBlockBehavior_MechAttack", "NoMesh")
        .List("CParamBlockBehavior_MechAttack",
              Qorv::Tools::PropertyListBuilder().Instance("Mech Battle Area 1", 200).Float("Heal- Min Distance", 3));
    // Walks to the waypoint 203, which is part of the mesh, so this travel can work.
    arena.AddObject(214, "CParamBlockBehavior_MechTravel", "BossWalkIn")
        .List("CParamBlockBehavior_MechTravel",
              Qorv::Tools::PropertyListBuilder().Instance("Navigation Mesh", 204).Instance("Navigation Target", 203));
    // Has a locator as its target and no mesh to reach it by.
    arena.AddObject(215, "CParamBlockBehavior_MechTravel", "LostWalk")
        .List("CParamBlockBehavior_MechTravel", Qorv::Tools::PropertyListBuilder().Instance("Navigation Target", 207));
    seeds.push_back({"object-CParamBlockBehavior_MechAttack", WithControl(kFile, arena.Build())});
    // Cars that drive themselves: a cab naming a car driving block and a sounds
    // block whose horn is no sound, a tank naming a sweep, a car naming a block
    // of another kind as its driving block, and a car with a driving block but
    // no car block.
    Qorv::Tools::StreamWriter driving;
    // The cab never yields to the alien, as the chance is 0, and drives fast.
    driving.AddObject(190, "CParamBlockBehavior_Car", "CabDrive")
        .List("CParamBlockBehavior_Car",
              Qorv::Tools::PropertyListBuilder().Float("Yield To Zeth Chance", 0).Bool("Drive Fast", 1));
    driving.AddObject(191, "CParamBlockBehavior_FireRandom", "Sweep")
        .List("CParamBlockBehavior_FireRandom",
              Qorv::Tools::PropertyListBuilder().Float("Min Yaw", -30).Float("Max Yaw", 30).Float("Min Pitch", 10));
    driving.AddObject(192, "CParamBlockAICar", "Cab");
    driving.AddObject(193, "CParamBlockAITank", "Tank")
        .List("CParamBlockAITank", Qorv::Tools::PropertyListBuilder()
                                       .Bool("Turret", 1)
                                       .Instance("Secondary Weapon Params", 171)
                                       .Float("Secondary Weapon Spin Up Time", 0.5f)
                                       .Float("Turret Pop-up distance", 1.5f)
                                       .Float("Turret Pop-up speed", 1)
                                       .Float("Barrel Yaw Speed (deg/s)", 90)
                                       .Float("Turret Min Yaw (degrees)", -120)
                                       .Float("Turret Max Yaw (degrees)", 120));
    // The horn names the car block 192. With a chance of 1 it is tried each time, so the missing
    // sound is met soon.
    driving.AddObject(198, "CParamBlockCarSounds", "CabSounds")
        .List("CParamBlockCarSounds", Qorv::Tools::PropertyListBuilder()
                                          .Instance("Honk Sound Arch", 192)
                                          .Float("Honk Chance", 1)
                                          .Float("Honk Min Pause", 1)
                                          .Float("Breaking- Required Velocity", 3));
    // The complete car: block, sounds and driving block are all set and were added before it.
    driving.AddObject(194, "CCarArchetype", "CabType")
        .List("CCarArchetype", Qorv::Tools::PropertyListBuilder()
                                   .Instance("Param Block Car Name", 192)
                                   .Instance("Param Block Car Sounds", 198)
                                   .Instance("Behavior Param Block", 190));
    // The sweep is a behaviour block, but one for firing and not for driving.
    driving.AddObject(195, "CCarArchetype", "SweepTank")
        .List("CCarArchetype",
              Qorv::Tools::PropertyListBuilder().Instance("Param Block Car Name", 193).Instance("Behavior Param Block", 191));
    // Its driving block is the tank's tuning block 193, which is no behaviour at all.
    driving.AddObject(196, "CCarArchetype", "WrongDrive")
        .List("CCarArchetype",
              Qorv::Tools::PropertyListBuilder().Instance("Param Block Car Name", 192).Instance("Behavior Param Block", 193));
    // A good driving block without a car block to drive.
    driving.AddObject(197, "CCarArchetype", "BareDrive")
        .List("CCarArchetype", Qorv::Tools::PropertyListBuilder().Instance("Behavior Param Block", 190));
    seeds.push_back({"object-CCarArchetype-driving", WithControl(kFile, driving.Build())});
    seeds.push_back({"object-CPopupHint", WithControl(kFile, popupHints())});
    // Position 0 and the level's own first byte, so the file stays as it was. The position's high
    // byte is 0, so the cut at its top bit does not apply either.
    seeds.push_back({"mutate", {kMutatedFile, 0, 0, validLevel()[0]}});
    Qorv::Tools::StreamWriter writer;
    // A text record and the string table object, enough for one chunk of each kind from the same
    // writer.
    writer.AddAsset(1, "TEXT", Payloads::Text("chunk"));
    addObjects(writer);
    // The chunk readers expect the content without its first word, as Stream passes the bytes on
    // unchanged, so chunkBody takes it off before the control byte is put in front.
    seeds.push_back({"asset-chunk", WithControl(kAssetChunk, chunkBody(writer.BuildAssetChunk()))});
    seeds.push_back({"instance-chunk", WithControl(kInstanceChunk, chunkBody(writer.BuildInstanceChunk()))});
    return seeds;
}

} // namespace QorvFuzz

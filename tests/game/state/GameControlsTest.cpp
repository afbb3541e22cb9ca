// The game's button configuration: the table builder's edges, and button maps,
// lists and remote tuning placed in a level.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "game/state/GameControls.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Qorv::Controls::ButtonTranslation;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using namespace GameControls;
namespace Input = Qorv::PlatformInput;

bool sameEntry(const ButtonTranslation& entry, uint32_t input, int action, int type)
{
    return entry.muInput == input && entry.muVirtualButton == action && entry.muType == type;
}

TEST(GameControlsTable, BuildsGameActionsAfterTheFixedOnesAndEndsTheList)
{
    ButtonTranslation table[kTableSize];
    std::memcpy(table, sGameControls, sizeof table);
    int values[CButtonMap::kValues] = {};
    values[0] = 5;   // framework actions are never read from a map
    values[27] = 14; // editor 14: the stick's x axis
    values[31] = 22; // past the editor buttons: unmapped
    values[32] = -3; // negative: unmapped
    values[37] = 2;  // editor 2: physical 0
    values[62] = 2;  // two actions may share a button
    values[85] = 21; // the last editor button
    BuildButtonTranslationTable(table, values, sEditorToPhysicalButtonMap, kEditorButtons, sButtonTypes);
    EXPECT_EQ(0, std::memcmp(table, sGameControls, sizeof(ButtonTranslation) * kFrameworkActions));
    EXPECT_TRUE(sameEntry(table[27], 20, 27, 2));
    EXPECT_TRUE(sameEntry(table[28], 0, 37, 1));
    EXPECT_TRUE(sameEntry(table[29], 0, 62, 1));
    EXPECT_TRUE(sameEntry(table[30], 24, 85, 3));
    EXPECT_TRUE(sameEntry(table[31], 0, 0, 0));

    int none[CButtonMap::kValues] = {};
    BuildButtonTranslationTable(table, none, sEditorToPhysicalButtonMap, kEditorButtons, sButtonTypes);
    EXPECT_TRUE(sameEntry(table[27], 0, 0, 0)); // only the framework's actions remain
    EXPECT_TRUE(sameEntry(table[26], 17, 26, 3));
}

class GameControlsLevelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        ::Game::ClearFallbackLevel();
    }
    void TearDown() override { QorvTest::UnloadLevel(); }
    std::string Load(const StreamWriter& stream)
    {
        mDisc.Write("Maps.stream", stream.Build());
        mDisc.Mount();
        ::Game::RequestLoadLevel("Maps.stream", nullptr, false);
        return QorvTest::DoLevelChange();
    }
    static const ButtonTranslation* Installed()
    {
        return Qorv::Controls::_getConfiguration(int(kConfiguration))->Table();
    }

    QorvTest::ManualClock mClock;
    DiscScratch mDisc;
};

// Two lists: the first links and selects its map 0 over the map read last;
// its third member is no map and selects nothing.
TEST_F(GameControlsLevelTest, TheFirstListToLinkSelectsItsFirstMap)
{
    StreamWriter stream;
    stream.AddAttachedList(10, {11, 12, 13});
    stream.AddAttachedList(20, {12});
    stream.AddObject(1, "CGameModeNull", "Mode");
    stream.AddObject(11, "CWiiButtonMap", "Walk")
        .List("CWiiButtonMap", PropertyListBuilder().Enum("Move X (analog)", 14).Enum("Zeth Attack", 2));
    stream.AddObject(12, "CWiiButtonMap", "Fly").List("CWiiButtonMap", PropertyListBuilder().Enum("Pause", 21));
    stream.AddObject(13, "CGameObject", "NotAMap");
    stream.AddObject(10, "CButtonMapList", "Maps");
    stream.AddObject(20, "CButtonMapList", "Later");
    stream.AddObject(30, "CWiiControllerParams", "Remote")
        .List("CWiiControllerParams",
              PropertyListBuilder().Float("Pos Play Radius", 0.25f).Float("Damping Dead Zone Radius", 0.01f));
    const std::string log = Load(stream);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_NE(std::string::npos, log.find("GameControls: Maps map 0, 29 entries in configuration 3")) << log;
    EXPECT_EQ(sGameControls, Installed());
    EXPECT_TRUE(sameEntry(sGameControls[27], 20, 27, 2));
    EXPECT_TRUE(sameEntry(sGameControls[28], 0, 37, 1));
    EXPECT_EQ(3, GetNumberOfButtonMaps());

    EXPECT_TRUE(SelectButtonMap(1));
    EXPECT_TRUE(sameEntry(sGameControls[27], 24, 85, 3));
    EXPECT_EQ(1, GetSelectedButtonMap());
    for (int index : {2, 3, -1})
        EXPECT_FALSE(SelectButtonMap(index)) << index;
    EXPECT_EQ(1, GetSelectedButtonMap());

    ASSERT_NE(nullptr, CWiiControllerParams::spInstance);
    EXPECT_EQ(0.25f, CWiiControllerParams::spInstance->mafValues[CWiiControllerParams::kPosPlayRadius]);
    EXPECT_EQ(1.0f, CWiiControllerParams::spInstance->mafValues[CWiiControllerParams::kPosSensitivity]);

    // The list goes with its level; the table keeps what was selected last.
    QorvTest::UnloadLevel();
    EXPECT_EQ(nullptr, spButtonMapList);
    EXPECT_EQ(0, GetNumberOfButtonMaps());
    EXPECT_FALSE(SelectButtonMap(0));
    EXPECT_EQ(nullptr, CWiiControllerParams::spInstance);
    EXPECT_TRUE(sameEntry(sGameControls[27], 24, 85, 3));
}

// The debug chord (L1 and R1 on the stick unit's C and Z) with X (A) selects
// the next map, the last going back to the first. The action layer's
// controllers, bound at start-up, read the selected map's actions from the
// remote through the frame's poll; its checks stay quiet while the chord
// holds the debug controls in use.
TEST_F(GameControlsLevelTest, TheDebugChordCyclesTheMapsThatTheActionLayerReads)
{
    StreamWriter stream;
    stream.AddAttachedList(10, {11, 12});
    stream.AddObject(1, "CGameModeNull", "Mode");
    stream.AddObject(11, "CWiiButtonMap", "Walk")
        .List("CWiiButtonMap", PropertyListBuilder().Enum("Move X (analog)", 14).Enum("Zeth Attack", 7));
    stream.AddObject(12, "CWiiButtonMap", "Fly").List("CWiiButtonMap", PropertyListBuilder().Enum("Saucer Attack", 7));
    stream.AddObject(10, "CButtonMapList", "Maps");
    const std::string log = Load(stream);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    const Input::EBackend backend = Input::GetBackend();
    Input::SelectBackend(Input::kBackendManual);
    Input::SetRemoteConnected(0, true);
    Input::SRemoteSample& live = Input::Remote(0).mLive;
    live = Input::SRemoteSample();
    live.miDeviceType = Input::kDeviceStickUnit;
    DebugControls::Enable(true);
    const Qorv::Controls::Controller* pad = ProtoControls::GetController(0);
    ASSERT_NE(nullptr, pad);
    EXPECT_EQ(int(kConfiguration), pad->Configuration());
    EXPECT_EQ(0, pad->Source());
    // The frame's poll, then the game's controls update.
    auto frame = [&](uint32_t buttons) {
        live.muButtons = buttons;
        Qorv::Controls::Update();
        GameSpecific::ControlsUpdate();
    };

    const uint32_t chord = Input::kUnitC | Input::kUnitZ;
    frame(Input::kRemoteA); // without the chord X is only X
    EXPECT_EQ(0, GetSelectedButtonMap());
    EXPECT_EQ(127, ProtoControls::GetActionValue(0, 37)); // "Zeth Attack"
    EXPECT_TRUE(ProtoControls::IsActionPressed(0, 37));
    frame(Input::kRemoteA);
    EXPECT_TRUE(ProtoControls::IsActionHeld(0, 37));
    EXPECT_FALSE(ProtoControls::IsActionPressed(0, 37));
    live.mfStick[0] = 1.0f;
    frame(chord);
    EXPECT_EQ(127, pad->Value(27));                     // "Move X (analog)" reaches the controller...
    EXPECT_EQ(0, ProtoControls::GetActionValue(0, 27)); // ...but the debug controls are in use
    EXPECT_FALSE(ProtoControls::NormalControlsActive());
    frame(chord | Input::kRemoteA);
    EXPECT_FALSE(ProtoControls::IsActionPressed(0, 37));
    frame(chord);
    EXPECT_EQ(1, GetSelectedButtonMap());
    frame(Input::kRemoteA);
    EXPECT_TRUE(ProtoControls::NormalControlsActive());
    EXPECT_EQ(127, ProtoControls::GetActionValue(0, 71)); // "Saucer Attack"
    EXPECT_EQ(0, ProtoControls::GetActionValue(0, 37));
    frame(chord);
    frame(chord | Input::kRemoteA);
    frame(chord);
    EXPECT_EQ(0, GetSelectedButtonMap());

    // Switched off, the chord is only two buttons.
    DebugControls::Enable(false);
    frame(chord | Input::kRemoteA);
    EXPECT_EQ(127, ProtoControls::GetActionValue(0, 37));
    for (int bad : {-1, 128})
        EXPECT_EQ(0, ProtoControls::GetActionValue(0, bad)) << bad;
    EXPECT_EQ(nullptr, ProtoControls::GetController(4));

    live = Input::SRemoteSample();
    frame(0);
    Input::SelectBackend(backend);
}

} // namespace

// The alien's tuning block loaded from a built stream: its labels and types in
// order, the defaults of what a stream omits, the conversions done once after
// loading with the guards on level data, the references it must have to
// survive linking, and the game mode's typed access to it.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CVibration.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using namespace QorvTest::PropertyType;

// The ids are fixed so that a test can find each object again with UidRegistry::Lookup and compare
// its address with a field of the block. They must differ from one another and from the ids in
// kZethRequiredIds, because all of them go into the same level.
constexpr uint64_t kZethBlockId = 0x7700000100ull;
// Three tests spell this id out in the log text they expect, padded to sixteen hex digits as
// 0x0000007700000098. A new value here has to be carried into those strings as well.
constexpr uint64_t kZethBuzzId = 0x7700000098ull;
constexpr uint64_t kZethZapBuzzId = 0x7700000099ull;
constexpr uint64_t kZethBulletFXId = 0x7700000097ull;
constexpr uint64_t kZethTargetLookId = 0x7700000020ull;
constexpr uint64_t kZethPerHudId = 0x7700000021ull;

// The objects a whole block refers to, by the label that names each.
const std::map<std::string, uint64_t> kZethRequiredIds = {
    {"Physics Param Block", 0x7700000010ull},
    {"Shield Front", 0x7700000001ull},
    {"Shield Back", 0x7700000002ull},
    {"Jetpack AnimArchetype", 0x7700000011ull},
    {"Jetpack EffectArchetype", 0x7700000012ull},
    {"Jetpack Shimmer EffectArchetype", 0x7700000013ull},
    {"Extract MindBullet Param Block", 0x7700000014ull},
    {"Bodysnatch MindBullet Param Block", 0x7700000015ull},
    {"Hypnotize MindBullet Param Block", 0x7700000016ull},
    {"Brain Battle Params", 0x7700000017ull},
};

// The factor is pi / 180 cut to seven digits, so a result can differ in its last bits from one
// made with a longer constant. The tests therefore compare with EXPECT_NEAR or EXPECT_FLOAT_EQ,
// never with exact equality, where this function gives a nonzero expected value.
float ZethRadians(float degrees)
{
    return degrees * 0.01745329f;
}

// Level() describes a complete level in memory, Load() reads it in, and LoadBlock() does both and
// hands back the linked block, or null if the block did not survive linking. A test checks the
// pointer first and then reads fields, with mLog as the record of what the load reported.
class ParamBlockZethTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The handler is looked up first because an earlier test of the same process may have
        // registered it already. The two shield meshes are RENDEROB assets, so the level needs it
        // before any load.
        if (!Qorv::AssetHandler::FindHandler("RENDEROB"))
            Qorv::RenderObjectHandler::Init();
        CEffect::InitGlobalLists(); // effect archetypes take their definitions from the effects service
        // A fatal failure in SetUp keeps the test body from running, so no test loads a level
        // without the block scope.
        ASSERT_TRUE(QorvTest::StartBlockScope());
    }
    void TearDown() override
    {
        // The base is torn down while the block scope is still open, so this is not the mirror
        // image of SetUp, where the scope is opened last. Keep the order when adding steps.
        ObjectModelTest::TearDown();
        QorvTest::StopBlockScope();
    }

    // A level with everything the block may refer to, and the block with the
    // required references (less the omitted one) and then the given values.
    static StreamWriter Level(const PropertyListBuilder& values, const std::string& omitted = "")
    {
        StreamWriter writer;
        // The shields are assets, not objects, so they are added with AddAsset and referred to
        // with Asset() further down. Both get the same bare file but have their own ids, which is
        // how a test can tell front from back.
        writer.AddAsset(kZethRequiredIds.at("Shield Front"), "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
        writer.AddAsset(kZethRequiredIds.at("Shield Back"), "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
        // The class name given to each object has to be the one the block's property expects. A
        // reference to an object of another class counts as none, and for these required labels
        // that would fail the link of the block in every test.
        writer.AddObject(kZethRequiredIds.at("Physics Param Block"), "CPhysicsParams", "ZethBody");
        writer.AddObject(kZethRequiredIds.at("Jetpack AnimArchetype"), "CAnimObjectArchetype", "JetpackArch");
        writer.AddObject(kZethRequiredIds.at("Jetpack EffectArchetype"), "CCompositeEffectArchetype", "JetFlame");
        writer.AddObject(kZethRequiredIds.at("Jetpack Shimmer EffectArchetype"), "CCompositeEffectArchetype",
                         "JetShimmer");
        // A mind bullet needs the looks of its normal and final bullets.
        writer.AddObject(kZethBulletFXId, "CParamBlockSimpleProjectileFX", "BulletFX")
            .List(
                "CParamBlockSimpleProjectileFX",
                PropertyListBuilder().Instance("Effect Archetype Ref", kZethRequiredIds.at("Jetpack EffectArchetype")));
        // One list serves all three mind bullets, and both of its looks name the same effects
        // object. That object in turn uses the jetpack's effect archetype, so the chain runs from
        // the block to a bullet, to its looks, to an effect.
        const PropertyListBuilder bulletLooks = PropertyListBuilder()
                                                    .Instance("Simple Proj. FX- Normal Bullet", kZethBulletFXId)
                                                    .Instance("Simple Proj. FX- Final Bullet", kZethBulletFXId);
        writer.AddObject(kZethRequiredIds.at("Extract MindBullet Param Block"), "CMindBulletArchetype", "ExtractBullet")
            .List("CMindBulletArchetype", bulletLooks);
        writer
            .AddObject(kZethRequiredIds.at("Bodysnatch MindBullet Param Block"), "CMindBulletArchetype", "SnatchBullet")
            .List("CMindBulletArchetype", bulletLooks);
        writer.AddObject(kZethRequiredIds.at("Hypnotize MindBullet Param Block"), "CMindBulletArchetype", "HypnoBullet")
            .List("CMindBulletArchetype", bulletLooks);
        // The brain battle needs its target meshes and the per-HUD block by its name.
        writer.AddObject(kZethTargetLookId, "CMeshArchetype", "TargetLook");
        writer.AddObject(kZethPerHudId, "CWiiBrainBattleParamsPerHud", "PerHudBrainBattleParams");
        // This object is required by the block and has required references of its own, so all
        // three target meshes are set. They may share one mesh archetype because the tests never
        // need to tell them apart.
        writer.AddObject(kZethRequiredIds.at("Brain Battle Params"), "CWiiBrainBattleParams", "BrainBattleParams")
            .List("CWiiBrainBattleParams", PropertyListBuilder()
                                               .Float("Target Radius", 0.5f)
                                               .Instance("Target Mesh Arch- Transmogrify", kZethTargetLookId)
                                               .Instance("Target Mesh Arch- Hypnotize", kZethTargetLookId)
                                               .Instance("Target Mesh Arch- Bodysnatch", kZethTargetLookId));
        // Two vibrations with separate ids let a test see whether two similar labels fill two
        // different fields. They also serve wherever a test needs an object that exists but has
        // the wrong class.
        for (uint64_t id : {kZethBuzzId, kZethZapBuzzId})
            writer.AddObject(id, "CVibration", id == kZethBuzzId ? "Buzz" : "ZapBuzz")
                .List("CVibration", PropertyListBuilder().Float("Level", 1).Float("Sustain Duration", 0.2f));
        PropertyListBuilder list;
        // A std::map yields its labels in alphabetical order, so the list starts with "Bodysnatch
        // MindBullet Param Block" although the class declares "Physics Param Block" first. The
        // references must therefore be matched by label and not by position.
        for (const auto& [label, id] : kZethRequiredIds)
        {
            // Only the reference is left out. The object it would name was added above and stays
            // in the level, so a failed link can be put down to the missing reference alone.
            if (label == omitted)
                continue;
            // These two labels have the asset type in the property list and the other eight the
            // instance type, so the entry written has to match. A further required asset needs its
            // label added to this condition.
            if (label == "Shield Front" || label == "Shield Back")
                list.Asset(label, id);
            else
                list.Instance(label, id);
        }
        // Two lists of the class, read in turn: the references, then the values.
        writer.AddObject(kZethBlockId, "CParamBlockZeth", "ZethParams")
            .List("CParamBlockZeth", list)
            .List("CParamBlockZeth", values);
        // The writer is returned before anything is loaded, so a test can add objects of its own
        // to the level first, as the weapon block test does.
        return writer;
    }

    // Kept apart from Level() so that a test with an extended level can load it without going
    // through LoadBlock().
    static void Load(const StreamWriter& writer) { QorvTest::LoadStreamChunks(writer); }

    // The block of a level, loaded and linked; the log is kept.
    CParamBlockZeth* LoadBlock(const PropertyListBuilder& values, const std::string& omitted = "")
    {
        // The load runs inside the callable so that its log can be captured into mLog. The block
        // is then fetched by its id, and a block destroyed at link comes back as null.
        return QorvTest::LoadLoggedBlock<CParamBlockZeth>([&] { Load(Level(values, omitted)); }, kZethBlockId, mLog);
    }

    // Holds the log of the test's load. Assertions search it for exact message texts and print it
    // when they fail, so a change of wording in the block's messages has to be made in these tests
    // too.
    std::string mLog;
};

} // namespace

// Pins down the whole property list, because a level's data reaches the fields through these
// labels and types. A renamed label would leave its field at the default without any other sign.
TEST_F(ParamBlockZethTest, ListsItsLabelsAndTypesInOrder)
{
    // Spelling and punctuation count, as in "Throw Damage Recieved Multiplier" or "Land- Min
    // Falling Speed": they are the keys a stream uses. A new property goes in at the same place
    // here as in the class, with its type.
    const std::vector<QorvTest::Label> expected = {
        {"Physics Param Block", kInstance},
        {"Max Health Base", kFloat},
        {"Max Health Level 1", kFloat},
        {"Max Health Level 2", kFloat},
        {"Health Warning Threshold Ratio", kFloat},
        {"Health Hidden Threshold Ratio", kFloat},
        {"Throw Damage Recieved Multiplier", kFloat},
        {"Throw Damage Knockdown Threshold", kFloat},
        {"Jetpack Speed Boost", kFloat},
        {"Jetpack Thrust", kFloat},
        {"Jetpack Max Upward Speed", kFloat},
        {"Jetpack Fuel Rate", kFloat},
        {"Jetpack Charge Rate", kFloat},
        {"Jetpack Thrust Cutoff Low Alt", kFloat},
        {"Jetpack Thrust Cutoff High Alt", kFloat},
        {"Jetpack AnimArchetype", kInstance},
        {"Jetpack EffectArchetype", kInstance},
        {"Jetpack Shimmer EffectArchetype", kInstance},
        {"EMP- Jetpack Fizzle EffectArchetype", kInstance},
        {"EMP- EffectArchetype", kInstance},
        {"Jetpack Attachment Offset", kVector},
        {"Jetpack Attachment Rotation (deg)", kVector},
        {"Player Marker Archetype", kInstance},
        {"Player Marker Offset", kVector},
        {"Player 1 Color", kColor},
        {"Player 2 Color", kColor},
        {"Walk Rate", kFloat},
        {"Anim Walk Rate", kFloat},
        {"Run Rate", kFloat},
        {"Anim Run Rate", kFloat},
        {"Anim Run/Walk Blend Threshold", kFloat},
        {"Turn Rate", kFloat},
        {"Max Accel", kFloat},
        {"Max Turning Twist Angle (deg)", kFloat},
        {"Min Turning Twist Angle (deg)", kFloat},
        {"Turning Twist Hysteresis (deg)", kFloat},
        {"Sweep Speed (deg/sec)", kFloat},
        {"Jump Speed", kFloat},
        {"Bump Speed", kFloat},
        {"Bump Time", kFloat},
        {"Gravity", kFloat},
        {"Stun Time", kFloat},
        {"Stun Get Up Time", kFloat},
        {"Knockdown Invulnerable Time", kFloat},
        {"Knockdown Debounce Time", kFloat},
        {"Ufo Entry/Exit Speed", kFloat},
        {"Big Gorbo Entry Speed", kFloat},
        {"UFO Entry Cam XZ Offset", kFloat},
        {"UFO Entry Cam Y Offset", kFloat},
        {"Ufo Exit Camera Freeze Time", kFloat},
        {"Out of Bound EffectArchetype", kInstance},
        {"Out of Bound Display Frequency", kFloat},
        {"Torso Height", kFloat},
        {"Collide Radius", kFloat},
        {"Upgrade Notification EffectArchetype", kInstance},
        {"Upgrade Notification Sound Ref", kInstance},
        {"Min Notification Interval (sec)", kFloat},
        {"PK Target Cone Angle (deg)", kFloat},
        {"PK Target Range Limit", kFloat},
        {"PK Target Cone Forgiveness", kFloat},
        {"PK Angle - Distance Priority", kFloat},
        {"PK Target Break Range", kFloat},
        {"PK Failure Freeze Duration", kFloat},
        {"PK Success Freeze Duration", kFloat},
        {"PK Carry Human Forward Offset", kFloat},
        {"PK Carry Human Vertical Offset", kFloat},
        {"PK Carry Forward Offset", kFloat},
        {"PK Carry Vertical Offset", kFloat},
        {"PK Carry Large Forward Offset", kFloat},
        {"PK Carry Large Vertical Offset", kFloat},
        {"PK Carry Screen Margin", kFloat},
        {"PK Throw Human Forward Offset", kFloat},
        {"PK Throw Human Vertical Offset", kFloat},
        {"PK Throw Forward Offset", kFloat},
        {"PK Throw Vertical Offset", kFloat},
        {"PK Throw Large Forward Offset", kFloat},
        {"PK Throw Large Vertical Offset", kFloat},
        {"PK Throw Speed", kFloat},
        {"PK Throw Angle", kFloat},
        {"PK Throw Delay", kFloat},
        {"PK Throw Camera Freeze Time", kFloat},
        {"Toss LostPointer Icon Delay Time", kFloat},
        {"PK Slam Human Forward Offset", kFloat},
        {"PK Slam Human Vertical Offset", kFloat},
        {"PK Slam Forward Offset", kFloat},
        {"PK Slam Vertical Offset", kFloat},
        {"PK Slam Large Forward Offset", kFloat},
        {"PK Slam Large Vertical Offset", kFloat},
        {"PK Slam Speed", kFloat},
        {"PK Slam Delay", kFloat},
        {"Bodysnatch Transition Duration", kFloat},
        {"Bodysnatch Trans. Fade Start", kFloat},
        {"PK Base Health Decay Ratio", kFloat},
        {"PK Level 1 Health Decay Ratio", kFloat},
        {"PK Level 2 Health Decay Ratio", kFloat},
        {"PK Delay Time", kFloat},
        {"PK Min. Hold Time", kFloat},
        {"PK Target Break Time", kFloat},
        {"PK Throw Release Time Limit", kFloat},
        {"PK Large Object Radius", kFloat},
        {"PK Targeting Cursor", kAsset},
        {"PK Slam Target", kAsset},
        {"PK EffectArchetype", kInstance},
        {"PK Effect Attach Bone Idx", kInt},
        {"PK Effect Bodysnatch Attach Bone Idx", kInt},
        {"PK Attachment Offset", kVector},
        {"PK Attachment Rotation (deg)", kVector},
        {"PK Attach Offset Snatched", kVector},
        {"PK Attach Rot Snatched", kVector},
        {"PK Sound Pitch Bend Scale", kFloat},
        {"PK Sound Pitch Bend Max", kFloat},
        {"PK Sound Initial Ramp Time", kFloat},
        {"PK Sound Initial Ramp Scale", kFloat},
        {"Shield Front", kAsset},
        {"Shield Back", kAsset},
        {"Abduction Cone Angle (deg)", kFloat},
        {"Abduction Range Limit", kFloat},
        {"Abduction Radius", kFloat},
        {"Regeneration Rate", kFloat},
        {"Regeneration Delay", kFloat},
        {"Idle Animation Delay", kFloat},
        {"Idle Animation Delay Range", kFloat},
        {"Idle Special Count", kInt},
        {"Zapper Param Block", kInstance},
        {"Disintegrator Param Block", kInstance},
        {"Deep Probe Param Block", kInstance},
        {"Ion Mine Param Block", kInstance},
        {"Shrink Ray Param Block", kInstance},
        {"Zombie Gun Param Block", kInstance},
        {"Ball Lightning Param Block", kInstance},
        {"Weapon Attachment Offset", kVector},
        {"Weapon Attachment Rotation (deg)", kVector},
        {"Extract MindBullet Param Block", kInstance},
        {"Bodysnatch MindBullet Param Block", kInstance},
        {"Hypnotize MindBullet Param Block", kInstance},
        {"Muzzle Flash EffectArchetype", kInstance},
        {"Muzzle Flash Offset", kVector},
        {"Muzzle Flash Rotation (deg)", kVector},
        {"Brain Battle Params", kInstance},
        {"BodySnatch Health Warning Level", kFloat},
        {"Max DNA (Capacity)", kInt},
        {"Bone Idx: Left Hand", kInt},
        {"Bone Idx: Right Hand", kInt},
        {"Bone Idx: Back", kInt},
        {"Bone Idx: Waist", kInt},
        {"Bone Idx: Head", kInt},
        {"Jetpack Sound Ref", kInstance},
        {"Hop Sound Ref", kInstance},
        {"Splash Sound Ref", kInstance},
        {"Shield hit sound", kInstance},
        {"Shield recharge sound", kInstance},
        {"Low Health Warning sound", kInstance},
        {"PK Pickup Sound Ref", kInstance},
        {"PK Target Sound Ref", kInstance},
        {"PK Failure Sound Ref", kInstance},
        {"PK To Heavy Sound Ref", kInstance},
        {"PK Cancel Sound Arch", kInstance},
        {"Bodysnatch Trans. Sound Ref", kInstance},
        {"Enter Saucer Sound Ref", kInstance},
        {"Exit Saucer Sound Ref", kInstance},
        {"Change Weapon Sound Arch", kInstance},
        {"EMP- Weapon Click", kInstance},
        {"EMP- Jetpack Click", kInstance},
        {"Bodysnatch Weapon Click", kInstance},
        {"Land- Min Falling Speed", kFloat},
        {"Land- Max Falling Speed", kFloat},
        {"Land- Min Volume", kFloat},
        {"Land- Max Volume", kFloat},
        {"Takeoff EffectArchetype", kInstance},
        {"Landing EffectArchetype", kInstance},
        {"Weapon Fire Under EMP Vib. Seq.", kInstance},
        {"Knockdown Vib.", kInstance},
        {"Accept Pickup Vib.", kInstance},
        {"EMP Vib. Seq.", kInstance},
        {"Jetpack Under EMP Activate Vib. Seq.", kInstance},
        {"Jetpack No Fuel Activate Vib.", kInstance},
        {"Jetpack Activate (Success) Vib.", kInstance},
        {"Melee Damage Vib.", kInstance},
        {"Small Arms Damage Vib.", kInstance},
        {"Energy Weapons Damage Vib.", kInstance},
        {"Heavy Weapons Damage Vib. Seq.", kInstance},
        {"Zapper Damage Vib.", kInstance},
        {"Probe Damage Vib.", kInstance},
        {"Disintegrator Damage Vib.", kInstance},
        {"Ion Mine Damage Vib.", kInstance},
        {"Zombie Gun Damage Vib.", kInstance},
        {"Ball Light. Damage Vib.", kInstance},
        {"Ball Light. Zap Damage Vib.", kInstance},
        {"PK Invalid Target Vib.", kInstance},
        {"PK Pickup Success Vib.", kInstance},
        {"PK Throw Vib.", kInstance},
        {"PK Final Mind Bullet Vib.", kInstance},
        {"Enter Saucer Vib. Seq.", kInstance},
        {"Exit Saucer Vib. Seq.", kInstance},
        {"Enter Gorbo Vib. Seq.", kInstance},
        {"Min Car Speed For Bump", kFloat},
        {"Bump Damage Given", kFloat},
        {"Visibility Range Multiplier", kFloat},
        {"Near Fade Distance", kFloat},
        {"Far Fade Distance", kFloat},
    };
    // The vectors are compared as a whole, so a missing, extra, swapped or retyped entry fails the
    // test.
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockZeth::sPropertyList));
    // The brain battle's own list is checked as well. Level() sets the first four of these entries
    // and leaves out the effect, the sounds and the vibration, with which the object still links.
    const std::vector<QorvTest::Label> brainBattle = {{"Target Radius", kFloat},
                                                      {"Target Mesh Arch- Transmogrify", kInstance},
                                                      {"Target Mesh Arch- Hypnotize", kInstance},
                                                      {"Target Mesh Arch- Bodysnatch", kInstance},
                                                      {"Effect Arch- Target Destruction", kInstance},
                                                      {"Sound Arch- Brain Battle Loop", kInstance},
                                                      {"Sound Arch- Target Destruction", kInstance},
                                                      {"Sound Arch- Target Miss", kInstance},
                                                      {"Target Hit Vib.", kInstance}};
    EXPECT_EQ(brainBattle, QorvTest::ListedLabels(CWiiBrainBattleParams::sPropertyList));
}

// The block gets its required references and no values, so each number below is a default of the
// class after the conversions of linking.
TEST_F(ParamBlockZethTest, WhatTheStreamOmitsKeepsItsDefaultConvertedOnce)
{
    // Set before the load, since the line checked at the end of the test is written during
    // linking.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the link lines are debug lines
    CParamBlockZeth* block = LoadBlock(PropertyListBuilder());
    ASSERT_NE(nullptr, block) << mLog;
    // Covers the helper objects too, not only the block. If one of them failed, later checks would
    // be testing a level other than the intended one.
    EXPECT_EQ(std::string::npos, mLog.find("failed")) << "every object of the level links: " << mLog;
    EXPECT_EQ(100.0f, block->mfMaxHealthBase);
    EXPECT_EQ(0.25f, block->mfHealthWarningThresholdRatio);
    // This default is already in radians and must come through unchanged, unlike the sweep speed
    // further down, which is converted.
    EXPECT_FLOAT_EQ(1.4f * Qorv::kPi, block->mfTurnRate);
    EXPECT_EQ(110, block->miPKEffectAttachBoneIdx);
    EXPECT_EQ(220, block->miPKEffectBodysnatchAttachBoneIdx);
    EXPECT_EQ(999, block->miMaxDNACapacity);
    EXPECT_EQ(111, block->miBoneIdxRightHand);
    EXPECT_EQ(3.0f, block->mfFarFadeDistance);
    EXPECT_EQ(Qorv::Color(255, 255, 255, 255), block->mPlayer1Color);
    EXPECT_EQ(Qorv::Color(255, 255, 255, 255), block->mPlayer2Color);

    // Values without an edited default are 0 or null.
    EXPECT_EQ(0.0f, block->mfPKThrowSpeed);
    // An omitted number without a default must read as 0 and not as leftover memory, and the same
    // goes for the components of a vector.
    EXPECT_EQ(0.0f, block->mfJetpackMaxUpwardSpeed);
    EXPECT_EQ(0, block->miIdleSpecialCount);
    EXPECT_EQ(0.0f, block->mPKAttachOffsetSnatched.y);
    // Optional references left out of the stream are null, and the block links all the same. Code
    // that uses these fields has to expect null.
    EXPECT_EQ(nullptr, block->mpPlayerMarkerArchetype);
    EXPECT_EQ(nullptr, block->mpBallLightningParamBlock);
    EXPECT_EQ(nullptr, block->mpPKCancelSoundArch);
    EXPECT_EQ(nullptr, block->mpKnockdownVib);

    // The cone angles default to 25 degrees and are stored as their cosines.
    EXPECT_NEAR(std::cos(ZethRadians(25.0f)), block->mfPKTargetConeAngle, 1e-6f);
    // The cosine of 25 degrees is 0.906308. Converting a second time would take that as degrees
    // and store about 0.999875, so this check also shows that the conversion runs just once.
    EXPECT_NEAR(std::cos(ZethRadians(25.0f)), block->mfAbductionConeAngle, 1e-6f);
    EXPECT_NEAR(ZethRadians(85.0f), block->mfMaxTurningTwistAngle, 1e-6f);
    EXPECT_NEAR(ZethRadians(15.0f), block->mfMinTurningTwistAngle, 1e-6f);
    EXPECT_NEAR(ZethRadians(5.0f), block->mfTurningTwistHysteresis, 1e-6f);
    // The default 3.141593 becomes about 0.0548 radians per second, because the conversion makes
    // no difference between a default and a value from the stream.
    EXPECT_NEAR(ZethRadians(3.141593f), block->mfSweepSpeed, 1e-6f) << "the default is taken as degrees too";
    EXPECT_EQ(0.0f, block->mfPKThrowAngle);
    // The factors are reciprocals of the animation rates: 1 / 1.2 is about 0.833 for walking and 1
    // / 3 about 0.333 for running.
    EXPECT_FLOAT_EQ(1.0f / 1.2f, block->GetWalkAnimFactor());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, block->GetRunAnimFactor());
    // The factor is one over the gap between the blend threshold and the walk rate, here 3 and
    // 2.5.
    EXPECT_FLOAT_EQ(2.0f, block->GetWalkRunBlendFactor()) << "1 / (3 - 2.5)";
    // Despite its name the field holds the span from the minimum to the maximum speed after
    // linking. With both speeds at 0 the span would be 0, and 10 is stored instead.
    EXPECT_EQ(10.0f, block->mfLandMaxFallingSpeed) << "no landing speeds: a span of 0 becomes 10";

    // Compared as plain addresses: the field must hold the very object registered under the id,
    // not merely one of the right class.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kZethRequiredIds.at("Brain Battle Params")),
              static_cast<void*>(block->mpBrainBattleParams));
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kZethRequiredIds.at("Hypnotize MindBullet Param Block")),
              static_cast<void*>(block->mpHypnotizeMindBulletParamBlock));
    EXPECT_NE(nullptr, block->mpShieldFront);
    EXPECT_NE(block->mpShieldFront, block->mpShieldBack);
    // The message prints the stored values, the cosine to six decimals and the span without
    // trailing zeros, so it confirms the conversions a second time. The text has to match to the
    // character, newline included.
    EXPECT_NE(std::string::npos, mLog.find("Players: ZethParams linked, PK cone cosine 0.906308, land span 10\n"))
        << mLog;
}

// Similar labels get different values here, so a label bound to its neighbour's field would show
// up as a wrong number or pointer.
TEST_F(ParamBlockZethTest, AnglesAndLabelsWithTypoOrPunctuationFillTheirOwnFields)
{
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the link lines are debug lines
    CParamBlockZeth* block = LoadBlock(PropertyListBuilder()
                                           .Float("PK Target Cone Angle (deg)", 30.0f)
                                           .Float("Abduction Cone Angle (deg)", 60.0f)
                                           .Float("Land- Min Falling Speed", 2.0f)
                                           .Float("Land- Max Falling Speed", 6.0f)
                                           .Float("Max Turning Twist Angle (deg)", 90.0f)
                                           .Float("Sweep Speed (deg/sec)", 180.0f)
                                           .Vector("PK Attachment Rotation (deg)", 90.0f, 0.0f, -180.0f)
                                           .Vector("PK Attach Rot Snatched", 0.0f, 45.0f, 0.0f)
                                           .Vector("Jetpack Attachment Rotation (deg)", 10.0f, 20.0f, 30.0f)
                                           .Vector("Weapon Attachment Rotation (deg)", 40.0f, 0.0f, 0.0f)
                                           .Vector("Muzzle Flash Rotation (deg)", 0.0f, 0.0f, 50.0f)
                                           .Float("Throw Damage Recieved Multiplier", 0.5f)
                                           .Float("PK Angle - Distance Priority", 0.7f)
                                           .Int("Max DNA (Capacity)", 50)
                                           .Color("Player 2 Color", 10, 20, 30, 40)
                                           .Instance("Ball Light. Damage Vib.", kZethBuzzId)
                                           .Instance("Ball Light. Zap Damage Vib.", kZethZapBuzzId));
    ASSERT_NE(nullptr, block) << mLog;
    // An angle of 30 degrees is stored as its cosine 0.866025 and one of 60 degrees as 0.5. The
    // wider the cone, the smaller the stored value, so comparisons against these fields run
    // opposite to the angle.
    EXPECT_NEAR(0.8660254f, block->mfPKTargetConeAngle, 1e-6f);
    EXPECT_NEAR(0.5f, block->mfAbductionConeAngle, 1e-6f);
    // The stream gives 2 and 6, and 6 - 2 = 4 is stored. The minimum itself stays as given.
    EXPECT_EQ(4.0f, block->mfLandMaxFallingSpeed) << "stored as the span above the minimum";
    EXPECT_EQ(2.0f, block->mfLandMinFallingSpeed);
    EXPECT_NEAR(Qorv::kPi / 2.0f, block->mfMaxTurningTwistAngle, 1e-5f);
    EXPECT_NEAR(Qorv::kPi, block->mfSweepSpeed, 1e-5f);
    // All components are converted alike and the sign is kept: 90 degrees gives pi / 2, and -180
    // gives -pi without being wrapped round to pi.
    EXPECT_NEAR(Qorv::kPi / 2.0f, block->mPKAttachmentRotation.x, 1e-5f);
    EXPECT_NEAR(-Qorv::kPi, block->mPKAttachmentRotation.z, 1e-5f);
    EXPECT_NEAR(Qorv::kPi / 4.0f, block->mPKAttachRotSnatched.y, 1e-5f);
    // These stay in degrees: their users convert them.
    EXPECT_EQ(20.0f, block->mJetpackAttachmentRotation.y);
    // Were these converted on loading, 40 would be stored as about 0.698 and their users would
    // then convert it again.
    EXPECT_EQ(40.0f, block->mWeaponAttachmentRotation.x);
    EXPECT_EQ(50.0f, block->mMuzzleFlashRotation.z);
    // The label and the field are spelled differently, so this shows that the label of the stream
    // still reaches the field.
    EXPECT_EQ(0.5f, block->mfThrowDamageReceivedMultiplier);
    EXPECT_FLOAT_EQ(0.7f, block->mfPKAngleDistancePriority);
    EXPECT_EQ(50, block->miMaxDNACapacity);
    // Four different channel values make a swapped or dropped channel visible.
    EXPECT_EQ(Qorv::Color(10, 20, 30, 40), block->mPlayer2Color);
    // Player 1's colour was not given, so it must keep its white default while player 2's changes.
    EXPECT_EQ(Qorv::Color(255, 255, 255, 255), block->mPlayer1Color);
    // The two ball-lightning rumbles are two fields.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kZethBuzzId), static_cast<void*>(block->mpBallLightDamageVib));
    // Each vibration has its own id, so crossed labels would fail here even though both fields
    // hold an object of the right class.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kZethZapBuzzId), static_cast<void*>(block->mpBallLightZapDamageVib));
    EXPECT_NE(std::string::npos, mLog.find("Players: ZethParams linked, PK cone cosine 0.866025, land span 4\n"))
        << mLog;
}

// The factors are reciprocals of these rates, so a rate of 0 would mean dividing by zero. The
// block must still link, with 0 as the factor.
TEST_F(ParamBlockZethTest, AnAnimationRateOfZeroGivesAFactorOfZeroAndIsLogged)
{
    CParamBlockZeth* block =
        LoadBlock(PropertyListBuilder().Float("Anim Walk Rate", 0.0f).Float("Anim Run Rate", 0.0f));
    ASSERT_NE(nullptr, block) << mLog;
    EXPECT_EQ(0.0f, block->GetWalkAnimFactor());
    EXPECT_EQ(0.0f, block->GetRunAnimFactor());
    // No LogLevelScope is opened here, in contrast to the tests that look for link lines: this
    // message has to appear at the usual log level, with the label quoted so that the level's
    // author can find the value.
    EXPECT_NE(std::string::npos, mLog.find("\"Anim Walk Rate\" is 0")) << mLog;
    EXPECT_NE(std::string::npos, mLog.find("\"Anim Run Rate\" is 0")) << mLog;
}

TEST_F(ParamBlockZethTest, AReferenceOfAnotherClassCountsAsNone)
{
    // An optional one is dropped; the block still links.
    CParamBlockZeth* block = LoadBlock(PropertyListBuilder().Instance("Hop Sound Ref", kZethBuzzId));
    ASSERT_NE(nullptr, block) << mLog;
    // The vibration exists and is registered, but it is not a sound archetype. The field must stay
    // null rather than point at an object that its users would treat as another type.
    EXPECT_EQ(nullptr, block->mpHopSoundRef);
    // The message names the property, the object's id, the class found and the class wanted.
    EXPECT_NE(std::string::npos, mLog.find("property \"Hop Sound Ref\": object 0x0000007700000098 is a CVibration, not a "
                                              "CSoundArchetype")) << mLog;
}

// Weapon blocks are game objects without a name of their own: a plain one is
// kept, anything else named there is dropped.
TEST_F(ParamBlockZethTest, AWeaponBlockReferenceKeepsAPlainWeaponBlock)
{
    // Only this test uses the id, so the weapon block is added to its own level and not in
    // Level().
    constexpr uint64_t kWeaponId = 0x7700000096ull;
    StreamWriter level = Level(PropertyListBuilder()
                                   .Instance("Zapper Param Block", kWeaponId)
                                   .Instance("Disintegrator Param Block", kZethBuzzId));
    // The weapon block follows the block that names it in the stream, so this also covers a
    // reference to an object that is read later.
    level.AddObject(kWeaponId, "CParamBlockWeapon", "ZapperParams")
        .List("CParamBlockWeapon", PropertyListBuilder().Bool("Infinite Ammo", true));
    // LoadBlock() would build a fresh level without the weapon, so the extended one is loaded
    // directly. The log still goes to mLog as in the other tests.
    auto* block = QorvTest::LoadLoggedBlock<CParamBlockZeth>([&level] { Load(level); }, kZethBlockId, mLog);
    ASSERT_NE(nullptr, block) << mLog;
    ASSERT_NE(nullptr, block->mpZapperParamBlock) << mLog;
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kWeaponId), static_cast<void*>(block->mpZapperParamBlock));
    // static_cast does not check the class. It is valid here because the address was just matched
    // with the object that the level created as a CParamBlockWeapon. The flag then shows that the
    // object's own list was read.
    EXPECT_TRUE(static_cast<CParamBlockWeapon*>(block->mpZapperParamBlock)->mbInfiniteAmmo);
    // The accepted reference must not be reported. The search stops after the word "object", so it
    // catches a complaint about this property whatever class it names.
    EXPECT_EQ(std::string::npos, mLog.find("property \"Zapper Param Block\": object")) << mLog;
    // The level gives this label a vibration. It is dropped on its own and leaves the zapper's
    // reference in the same block untouched.
    EXPECT_EQ(nullptr, block->mpDisintegratorParamBlock);
    EXPECT_NE(std::string::npos, mLog.find("property \"Disintegrator Param Block\": object 0x0000007700000098 is a "
                                              "CVibration, not a CParamBlockWeapon")) << mLog;
}

TEST_F(ParamBlockZethTest, ARequiredReferenceOfAnotherClassFailsTheLink)
{
    // The label is omitted from the first list and given in the second, so the vibration is the
    // only object ever named for it. Being of the wrong class it counts as none, and for a
    // required label that ends the link.
    EXPECT_EQ(nullptr,
              LoadBlock(PropertyListBuilder().Instance("Brain Battle Params", kZethBuzzId), "Brain Battle Params"));
    EXPECT_NE(std::string::npos, mLog.find("property \"Brain Battle Params\": object 0x0000007700000098 is a CVibration, "
                                              "not a CWiiBrainBattleParams")) << mLog;
    // The class mismatch is reported first as a property error, and this second message tells what
    // it led to for the block.
    EXPECT_NE(std::string::npos, mLog.find("ZethParams failed to link and is destroyed")) << mLog;
}

TEST_F(ParamBlockZethTest, TheGameModeHandsOutTheBlockTyped)
{
    CParamBlockZeth* block = LoadBlock(PropertyListBuilder());
    ASSERT_NE(nullptr, block) << mLog;
    // Kept so that the end of the test can restore it. Later tests of the process share this
    // global state.
    CGameMode* saved = GameState::GetGameMode();
    auto* mode = new CGameModeMain();
    // Nothing has been assigned to mpZethParams in this test yet, so the mode has to find the
    // loaded block itself.
    EXPECT_EQ(block, mode->GetZethParams()) << "found by its name";
    mode->mpZethParams = Qorv::UidRegistry::Lookup(kZethBuzzId);
    // The untyped accessor hands out whatever the property names, here a vibration, without
    // looking at its class.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kZethBuzzId), static_cast<void*>(mode->GetZethParamBlock()));
    // A block of the right name is still loaded, but a property that has been set is not passed
    // over in its favour: the wrong class gives null.
    EXPECT_EQ(nullptr, mode->GetZethParams()) << "the property names a block of another class";
    mode->mpZethParams = block;
    EXPECT_EQ(block, mode->GetZethParams());
    delete mode;
    // Done after the delete, so the game state does not go on pointing at the deleted mode.
    GameState::SetGameMode(saved);
}

// ---- each reference the block needs ----

class ParamBlockZethRequiredTest : public ParamBlockZethTest, public testing::WithParamInterface<const char*>
{};

// Runs once for each required label, with a level that lacks just that one reference.
TEST_P(ParamBlockZethRequiredTest, WithoutItTheBlockIsDestroyedAtLink)
{
    const std::string label = GetParam();
    EXPECT_EQ(nullptr, LoadBlock(PropertyListBuilder(), label));
    // Looking the block up by name shows that it is gone from the object manager too, and that the
    // null above is not merely a failed lookup by id.
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("ZethParams"));
    // The message quotes the label, so each run proves that its own reference was the one found
    // missing.
    EXPECT_NE(std::string::npos, mLog.find("\"ZethParams\": \"" + label + "\" is not set")) << mLog;
    EXPECT_NE(std::string::npos, mLog.find("ZethParams failed to link and is destroyed")) << mLog;
    EXPECT_EQ(std::string::npos, mLog.find("linked, PK cone")) << mLog;
    // This holds for the "Brain Battle Params" run as well: the block no longer names the object
    // there, but the level still contains it.
    EXPECT_NE(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("BrainBattleParams"))
        << "the objects it refers to stay";
}

// The label as a test name: its letters and digits.
std::string ZethLabelTestName(const testing::TestParamInfo<const char*>& info)
{
    // GoogleTest allows only letters, digits and underscores in these names and needs them to be
    // unique. "Shield Front" becomes ShieldFront, and the ten labels stay distinct without their
    // spaces.
    return QorvTest::LabelTestName(info.param);
}

// These are the keys of kZethRequiredIds. A further required reference has to go into both:
// without the map entry no test's block would link, and without the entry here its absence would
// go untested. A label that is not in the map would omit nothing, so the block would link and the
// test fail.
INSTANTIATE_TEST_SUITE_P(TheTen, ParamBlockZethRequiredTest,
                         testing::Values("Physics Param Block", "Shield Front", "Shield Back", "Jetpack AnimArchetype",
                                         "Jetpack EffectArchetype", "Jetpack Shimmer EffectArchetype",
                                         "Extract MindBullet Param Block", "Bodysnatch MindBullet Param Block",
                                         "Hypnotize MindBullet Param Block", "Brain Battle Params"),
                         ZethLabelTestName);

// ---- the conversions that guard against level data ----

struct SZethConversionCase
{
    // The rows fill this struct by position, five inputs and then three expected results, so a
    // field moved or inserted shifts the meaning of every row.
    float throwAngle; // "PK Throw Angle"
    float walkRate;   // "Walk Rate"
    float threshold;  // "Anim Run/Walk Blend Threshold"
    float landMin;    // "Land- Min Falling Speed"
    float landMax;    // "Land- Max Falling Speed"
    // In degrees like the input. The test converts it, because the block stores radians.
    float expectedThrowDegrees;
    // One over threshold minus walkRate, or 1 when the two are equal.
    float expectedBlendFactor;
    // landMax minus landMin when that is above 0, otherwise 10.
    float expectedLandSpan;
};

// Inherits the whole fixture, so each row loads a level of its own and no converted value is
// carried from one row to the next.
class ParamBlockZethConversionTest : public ParamBlockZethTest, public testing::WithParamInterface<SZethConversionCase>
{};

TEST_P(ParamBlockZethConversionTest, StoresTheClampedOrGuardedValue)
{
    const SZethConversionCase& c = GetParam();
    // All five inputs are set in every row, so no default of the class has a part in the results
    // checked below.
    CParamBlockZeth* block = LoadBlock(PropertyListBuilder()
                                           .Float("PK Throw Angle", c.throwAngle)
                                           .Float("Walk Rate", c.walkRate)
                                           .Float("Anim Run/Walk Blend Threshold", c.threshold)
                                           .Float("Land- Min Falling Speed", c.landMin)
                                           .Float("Land- Max Falling Speed", c.landMax));
    ASSERT_NE(nullptr, block) << mLog;
    // EXPECT_FLOAT_EQ allows four units in the last place, which leaves room for the shortened
    // factor in ZethRadians().
    EXPECT_FLOAT_EQ(ZethRadians(c.expectedThrowDegrees), block->mfPKThrowAngle);
    EXPECT_FLOAT_EQ(c.expectedBlendFactor, block->GetWalkRunBlendFactor());
    // The field is read directly because linking has already replaced the maximum speed by the
    // span.
    EXPECT_FLOAT_EQ(c.expectedLandSpan, block->mfLandMaxFallingSpeed);
}

// Each row moves one quantity and holds the others at a blend factor of 2, a span of 4 or an angle
// of 30. The value 89.9 passes just below the angle limit. A threshold of 2 under a walk rate of
// 2.5 gives 1 / (2 - 2.5) = -2: only equality is replaced, and a negative factor is kept. Speeds
// of 6 and 2 would give a span of -4 and get 10.
INSTANTIATE_TEST_SUITE_P(Rows, ParamBlockZethConversionTest,
                         testing::Values(
                             // A throw angle of 90 or more is 75 degrees.
                             SZethConversionCase{90.0f, 2.5f, 3.0f, 2.0f, 6.0f, 75.0f, 2.0f, 4.0f},
                             SZethConversionCase{120.0f, 2.5f, 3.0f, 2.0f, 6.0f, 75.0f, 2.0f, 4.0f},
                             SZethConversionCase{89.9f, 2.5f, 3.0f, 2.0f, 6.0f, 89.9f, 2.0f, 4.0f},
                             // A threshold equal to the walk rate: factor 1, no division by zero.
                             SZethConversionCase{30.0f, 4.0f, 4.0f, 2.0f, 6.0f, 30.0f, 1.0f, 4.0f},
                             SZethConversionCase{30.0f, 2.5f, 2.0f, 2.0f, 6.0f, 30.0f, -2.0f, 4.0f},
                             // Equal or falling landing speeds: a span of 10.
                             SZethConversionCase{30.0f, 2.5f, 3.0f, 3.0f, 3.0f, 30.0f, 2.0f, 10.0f},
                             SZethConversionCase{30.0f, 2.5f, 3.0f, 6.0f, 2.0f, 30.0f, 2.0f, 10.0f}));

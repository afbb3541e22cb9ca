// The mech's tuning block loaded from a built stream: its 257 labels and
// types in order, the defaults, the conversions made after loading, the
// checks that reject a block without a word (contradicting rates, animation
// rates of 0, negative decal counts and battery costs), the physics block it
// must link with, and its load line.
#include "engine/core/math/Scalar.h"
#include "framework/object/CObjectRegistry.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using namespace QorvTest::PropertyType;

// The ids tie references to objects within a built stream: an Instance property holds the id of
// the object it names.
constexpr uint64_t kGorboBlockId = 0x7710000100ull;
constexpr uint64_t kGorboBodyId = 0x7710000101ull;
constexpr uint64_t kGorboBeamId = 0x7710000102ull;

// Rates that pass every check: walk 4, run 8, the blend complete at 6.
PropertyListBuilder GorboSoundRates()
{
    // These give easy numbers for the derived values: the blend scale is 1 / (6 - 4) = 0.5, the
    // inverse animation rates are 1/2 and 1/4, and the cosine of the 30 degree cone is 0.866025. A
    // case overrides single rates and keeps the others.
    return PropertyListBuilder()
        .Float("Walk Rate", 4.0f)
        .Float("Anim Walk Rate", 2.0f)
        .Float("Run Rate", 8.0f)
        .Float("Anim Run Rate", 4.0f)
        .Float("Anim Run/Walk Blend Threshold", 6.0f)
        .Float("Target Cone Angle (deg)", 30.0f);
}

// Builds a small level in memory for each test, loads it through the real property list and keeps
// what was logged, so a test can check both the block and the words written about it.
class ParamBlockGorboTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Opened after the base fixture is set up. An ASSERT here ends SetUp, and the test body is
        // then skipped.
        ASSERT_TRUE(QorvTest::StartBlockScope());
    }
    void TearDown() override
    {
        // The base fixture is taken down first, while the block scope is still open; the scope is
        // closed last.
        ObjectModelTest::TearDown();
        QorvTest::StopBlockScope();
    }

    // The block of a level, loaded and linked (null when it was refused); the
    // rates first, then the values, then the references unless left out.
    CParamBlockGorbo* LoadBlock(const PropertyListBuilder& values, bool body = true)
    {
        StreamWriter writer;
        // The physics block is in the stream even when body is false. What is left out then is the
        // reference to it, so that case tests an unset property and not an unknown id.
        writer.AddObject(kGorboBodyId, "CPhysicsParams", "GorboBody");
        PropertyListBuilder references;
        if (body)
            references.Instance("Physics Param Block", kGorboBodyId);
        // Three lists for the same class are applied in turn, so a label in values replaces the
        // rate given before it. With a threshold of 3 in values, for example, the block loads with
        // walk 4, run 8 and threshold 3.
        writer.AddObject(kGorboBlockId, "CParamBlockGorbo", "GorboParams")
            .List("CParamBlockGorbo", GorboSoundRates())
            .List("CParamBlockGorbo", values)
            .List("CParamBlockGorbo", references);
        // The lambda holds the writer by reference, so it must be run before this function
        // returns. The log text of the load ends up in mLog.
        return QorvTest::LoadLoggedBlock<CParamBlockGorbo>([&writer] { QorvTest::LoadStreamChunks(writer); },
                                                           kGorboBlockId, mLog);
    }

    // The block naming a heat-beam block without its textures, which fails
    // its own link, placed before or after the mech's block.
    CParamBlockGorbo* LoadWithFailingBeam(bool beamFirst)
    {
        // Same stream as in LoadBlock, but with the physics reference always present, so that the
        // beam is the one thing that can go wrong with the link.
        StreamWriter writer;
        writer.AddObject(kGorboBodyId, "CPhysicsParams", "GorboBody");
        // Exactly one of the two conditions writes the beam's block. It gets no property list at
        // all, so its textures stay unset. Written last, it is an object that the mech's block
        // names before the stream has reached it.
        if (beamFirst)
            writer.AddObject(kGorboBeamId, "CParamBlockWeaponHeatBeamEyes", "GorboBeam");
        writer.AddObject(kGorboBlockId, "CParamBlockGorbo", "GorboParams")
            .List("CParamBlockGorbo", GorboSoundRates())
            .List("CParamBlockGorbo", PropertyListBuilder()
                                          .Instance("Physics Param Block", kGorboBodyId)
                                          .Instance("Heat Beam Params", kGorboBeamId));
        if (!beamFirst)
            writer.AddObject(kGorboBeamId, "CParamBlockWeaponHeatBeamEyes", "GorboBeam");
        // The pointer returned is the mech's block, looked up by its own id, and not the beam's;
        // what became of the beam is read from that block and from the log.
        return QorvTest::LoadLoggedBlock<CParamBlockGorbo>([&writer] { QorvTest::LoadStreamChunks(writer); },
                                                           kGorboBlockId, mLog);
    }

    // Filled by the load helpers and added to failure messages, so a failed load shows its reason.
    std::string mLog;
};

} // namespace

// Guards the names and types that streams are written against. A renamed, moved, added, dropped or
// retyped property fails here, so a change to the block's list has to be made in this table as
// well.
TEST_F(ParamBlockGorboTest, ListsItsLabelsAndTypesInOrder)
{
    // The labels are compared as exact text, with their odd spellings such as the double slash in
    // the camera switch speed and the full stops after Vib. Tidying one here or in the block alone
    // breaks the match.
    const std::vector<QorvTest::Label> expected = {
        {"Physics Param Block", kInstance},
        {"Max Health", kFloat},
        {"Battery Warning Threshold Ratio", kFloat},
        {"Battery Hidden Threshold Ratio", kFloat},
        {"Initial Carried Prop Archetype", kInstance},
        {"Entry Zone Radius", kFloat},
        {"Entry Zone Offset", kVector},
        {"Relative Facing Angle On Exit", kFloat},
        {"Exit Point Offset from Hatch", kVector},
        {"Entry Point Offset from Hatch", kVector},
        {"Entry Fly-To Point Offset from Hatch", kVector},
        {"Exit Velocity Standing", kVector},
        {"Exit Velocity Powered Down", kVector},
        {"Exit Camera Freeze Time", kFloat},
        {"Idle Ambient Delay", kFloat},
        {"Idle Ambient Variance", kFloat},
        {"Idle Ambient Blend Time", kFloat},
        {"Walk Rate", kFloat},
        {"Anim Walk Rate", kFloat},
        {"Run Rate", kFloat},
        {"Anim Run Rate", kFloat},
        {"Anim Run/Walk Blend Threshold", kFloat},
        {"Turn Rate", kFloat},
        {"Fast Turn Rate", kFloat},
        {"Fast Turn Angle (deg)", kFloat},
        {"Max Accel", kFloat},
        {"Max Decel", kFloat},
        {"Walk//Run Camera Switch Speed", kFloat},
        {"Foot Step Camera Shake", kInstance},
        {"Torso Twist Factor", kFloat},
        {"Max Torso Twist Angle (deg)", kFloat},
        {"Turn Control Dead Zone Size", kFloat},
        {"Turn Control Sensitivity", kFloat},
        {"Jump Speed", kFloat},
        {"Jump Anim Start Point", kFloat},
        {"Jump Anim Mid Point", kFloat},
        {"Jump Anim End Point", kFloat},
        {"Gravity", kFloat},
        {"Hop Decal Spawner", kInstance},
        {"Hop Camera Shake", kInstance},
        {"Out of Bound EffectArchetype", kInstance},
        {"Out of Bound Display Frequency", kFloat},
        {"Torso Height", kFloat},
        {"Collide Radius", kFloat},
        {"Upgrade Notification EffectArchetype", kInstance},
        {"Upgrade Notification Sound Ref", kInstance},
        {"Min Notification Interval (sec)", kFloat},
        {"Target Cone Angle (deg)", kFloat},
        {"Target Range Limit", kFloat},
        {"Target Cone Forgiveness", kFloat},
        {"Target Angle - Distance Priority", kFloat},
        {"Pickup Brains First Health Fraction", kFloat},
        {"Pickup Props that do this much damage first", kFloat},
        {"Throw Target Cone Angle (deg)", kFloat},
        {"Throw Target Range Limit", kFloat},
        {"Throw Target Cone Forgiveness", kFloat},
        {"Throw Target Angle - Distance Priority", kFloat},
        {"Throw Target Red", kFloat},
        {"Throw Target Green", kFloat},
        {"Throw Target Blue", kFloat},
        {"Throw Target Alpha", kFloat},
        {"Throw Target Blink Red", kFloat},
        {"Throw Target Blink Green", kFloat},
        {"Throw Target Blink Blue", kFloat},
        {"Throw Target Blink Alpha", kFloat},
        {"Grab Target Red", kFloat},
        {"Grab Target Green", kFloat},
        {"Grab Target Blue", kFloat},
        {"Grab Target Alpha", kFloat},
        {"Grab Target Blink Red", kFloat},
        {"Grab Target Blink Green", kFloat},
        {"Grab Target Blink Blue", kFloat},
        {"Grab Target Blink Alpha", kFloat},
        {"Target Highlight Blink Min Period", kFloat},
        {"Target Highlight Blink Max Period", kFloat},
        {"Regeneration Rate", kFloat},
        {"Regeneration Delay", kFloat},
        {"Death in Water EffectArchetype", kInstance},
        {"Death in Water Effect Offset", kVector},
        {"Knockdown Time", kFloat},
        {"Knockdown Front- AnimBlend Val", kFloat},
        {"Knockdown Rear- AnimBlend Val", kFloat},
        {"Stationary Velocity Threshold", kFloat},
        {"Step Zone Radius", kFloat},
        {"Step Velocity", kFloat},
        {"Hop Stun and Damage", kInstance},
        {"2nd Hop Stun and Damage", kInstance},
        {"Hop Effect Vel. Threshold", kFloat},
        {"Small Hop Stun and Damage", kInstance},
        {"Club Hit Offset", kVector},
        {"Club Stun and Damage", kInstance},
        {"Club Push Delay", kFloat},
        {"Club Push Zone Radius", kFloat},
        {"Club Push Velocity", kFloat},
        {"Club Camera Shake", kInstance},
        {"Eat Accept Delay (sec)", kFloat},
        {"Mouth Offset (from Head bone)", kVector},
        {"Base Eat Charge Add (sec)", kFloat},
        {"L1 Eat Charge Add (sec)", kFloat},
        {"L2 Eat Charge Add (sec)", kFloat},
        {"Eat Special Attack Add", kFloat},
        {"Belch Zone Length", kFloat},
        {"Belch Zone Width", kFloat},
        {"Belch Car Dropoff Delay (sec)", kFloat},
        {"Belch Battery Cost", kFloat},
        {"Base Belch Damage per sec", kFloat},
        {"L1 Belch Damage per sec", kFloat},
        {"Base Belch Leftover Stun and Damage", kInstance},
        {"L1 Belch Leftover Stun and Damage", kInstance},
        {"Belch Leftover Zone Fwd Offset", kFloat},
        {"Belch EffectArchetype", kInstance},
        {"Belch Upgraded EffectArchetype", kInstance},
        {"Belch Effect Offset", kVector},
        {"Lv0 Belch Decal Spawner", kInstance},
        {"Lv0 Decals Per Attack", kInt},
        {"Lv0 Decal Range", kFloat},
        {"Lv0 Decal Sweep Angle", kFloat},
        {"Lv0 Decal Step Angle Variance", kFloat},
        {"Lv0 Decal Range Variance", kFloat},
        {"Lv1 Belch Decal Spawner", kInstance},
        {"Lv1 Decals Per Attack", kInt},
        {"Lv1 Decal Range", kFloat},
        {"Lv1 Decal Sweep Angle", kFloat},
        {"Lv1 Decal Step Angle Variance", kFloat},
        {"Lv1 Decal Range Variance", kFloat},
        {"Special Attack Ammo per Tap", kFloat},
        {"Special Attack Ammo Drain Delay (sec)", kFloat},
        {"Special Attack Ammo Drain Rate", kFloat},
        {"Base Damage Zone WindBreaker", kInstance},
        {"Level 1 Damage Zone WindBreaker", kInstance},
        {"WindBreaker Squat End Anim Percentage Point", kFloat},
        {"WindBreaker Effect Offset", kVector},
        {"WindBreaker Battery Cost", kFloat},
        {"BB Max Range", kFloat},
        {"BB Charge Rate", kFloat},
        {"BB Anim Charge Rate", kFloat},
        {"BB Charge Accel", kFloat},
        {"BB Min Contact Height Fraction", kFloat},
        {"BB Max Contact Yaw (deg)", kFloat},
        {"BB Zone Radius", kFloat},
        {"BB Zone Offset Y", kFloat},
        {"BB Kick Velocity", kFloat},
        {"BB Battery Cost", kFloat},
        {"Min Throw Speed", kFloat},
        {"Max Throw Speed", kFloat},
        {"Min Throw Angle", kFloat},
        {"Max Throw Angle", kFloat},
        {"Throw Release Time Limit", kFloat},
        {"Thrown Effect Archetype", kInstance},
        {"Throw Camera Freeze Time", kFloat},
        {"Heat Beam Params", kInstance},
        {"HB Attachment Offset", kVector},
        {"HB Attach Rotation (deg)", kVector},
        {"HB Max Yaw (deg)", kFloat},
        {"HB Max Yaw Rate (deg/sec)", kFloat},
        {"HB Max Yaw Accel (deg/sec)", kFloat},
        {"HB Max Yaw Decel (deg/sec)", kFloat},
        {"HB Max Up Pitch (deg)", kFloat},
        {"HB Max Down Pitch (deg)", kFloat},
        {"HB Max Pitch Rate (deg/sec)", kFloat},
        {"HB Max Pitch Accel (deg/sec)", kFloat},
        {"HB Max Pitch Decel (deg/sec)", kFloat},
        {"HB Battery Cost (sec)", kFloat},
        {"Antenna Archetype", kInstance},
        {"Max Battery Life Base (sec)", kFloat},
        {"Max Battery Life Level 1 (sec)", kFloat},
        {"Max Battery Life Level 2 (sec)", kFloat},
        {"Battery Cost per Sec", kFloat},
        {"Bone Idx: Jaw", kInt},
        {"Bone Idx: Head", kInt},
        {"Bone Idx: Hips", kInt},
        {"Bone Idx: Left Hand", kInt},
        {"Bone Idx: Right Hand", kInt},
        {"Bone Idx: Chest", kInt},
        {"Bone Idx: Hatch", kInt},
        {"Bone Idx: Hatch Door", kInt},
        {"Bone Idx: Left Foot", kInt},
        {"Bone Idx: Right Foot", kInt},
        {"Parked Sphere 1 Bone Idx", kInt},
        {"Parked Sphere 1 Radius", kFloat},
        {"Parked Sphere 1 Offset", kVector},
        {"Parked Sphere 2 Bone Idx", kInt},
        {"Parked Sphere 2 Radius", kFloat},
        {"Parked Sphere 2 Offset", kVector},
        {"Parked Sphere 3 Bone Idx", kInt},
        {"Parked Sphere 3 Radius", kFloat},
        {"Parked Sphere 3 Offset", kVector},
        {"Left Step EffectArchetype", kInstance},
        {"Left Step Effect Offset", kVector},
        {"Right Step EffectArchetype", kInstance},
        {"Right Step Effect Offset", kVector},
        {"Left Footprint Spawner", kInstance},
        {"Left Footprint Yaw Offset", kFloat},
        {"Right Footprint Spawner", kInstance},
        {"Right Footprint Yaw Offset", kFloat},
        {"Limiter Min Footprint Dist", kFloat},
        {"Shadow- Width (X)", kFloat},
        {"Shadow- Length (Y)", kFloat},
        {"Shadow- Altitude Visible Limit", kFloat},
        {"Shadow- Alpha Limit Max", kFloat},
        {"Shadow- Alpha Limit Min", kFloat},
        {"Eye Glow Mesh Arch", kInstance},
        {"Eye Glow Offset", kVector},
        {"Eye Glow Rotation (deg)", kVector},
        {"Summon Min. Radius", kFloat},
        {"Summoned Wait Time", kFloat},
        {"Summoned Height Fade In", kFloat},
        {"Summoned Fall Speed", kFloat},
        {"Summoned Land Anim Time", kFloat},
        {"Summoned Land Explosion Params", kInstance},
        {"Summoned Falling Effect", kInstance},
        {"EMP Effect", kInstance},
        {"Attack Voice Line Ref", kInstance},
        {"Attack Voice Chance", kFloat},
        {"Idle Voice Line Ref", kInstance},
        {"Idle Voice Chance", kFloat},
        {"Idle Voice Min Delay", kFloat},
        {"Idle Voice Max Delay", kFloat},
        {"Enter Voice Line Ref", kInstance},
        {"Exit Voice Line Ref", kInstance},
        {"Hop Landing Sound Ref", kInstance},
        {"Throw Sound Ref", kInstance},
        {"SmallArm Hit Sound Ref", kInstance},
        {"Tank Hit Sound Ref", kInstance},
        {"Energy Hit Sound Ref", kInstance},
        {"Entry Sound Ref", kInstance},
        {"Exit Sound Ref", kInstance},
        {"Idle Loop Sound Ref", kInstance},
        {"Club Swing Sound Ref", kInstance},
        {"Club Impact Sound Ref", kInstance},
        {"Belch Sound Ref", kInstance},
        {"Water Death Sound Ref", kInstance},
        {"Invalid Attack Sound Ref", kInstance},
        {"Done Charging Sound Ref", kInstance},
        {"Summon- Klaxon Sound", kInstance},
        {"Low Battery Warning Sound", kInstance},
        {"Change Weapon Sound Arch", kInstance},
        {"Club Slam Vib.", kInstance},
        {"Footstep Vib.", kInstance},
        {"Hop Landing Vib.", kInstance},
        {"Throw Release Vib.", kInstance},
        {"Eat Vib.", kInstance},
        {"Spew Vib. Seq.", kInstance},
        {"Heavy Weapons Damage Vib. Seq.", kInstance},
        {"Water Death Vib.", kInstance},
        {"Windbreaker Vib. Seq.", kInstance},
        {"Discharge Vib. Seq.", kInstance},
        {"Heat Beam Cont. Vib. Seq.", kInstance},
        {"Pushback Vib.", kInstance},
        {"Knockdown Vib.", kInstance},
        {"Knockdown Vib. Seq", kInstance},
        {"Visibility Range Multiplier", kFloat},
        {"Use Special Attack Cam", kBool},
        {"Special Attack Cam Pos", kVector},
        {"Special Attack Cam Targ", kVector},
        {"Near Fade Distance", kFloat},
        {"Far Fade Distance", kFloat},
    };
    // The two lists are compared whole, so length and order count as well as the single entries.
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockGorbo::sPropertyList));
}

// Follows each kind of value through the load: angles that become radians, cone angles that become
// cosines, rates that are inverted, values kept in degrees, and defaults that the stream does not
// mention.
TEST_F(ParamBlockGorboTest, LoadsWithItsDefaultsConvertedAndLogsItsLink)
{
    // Has to be in force before the block is loaded, or the link line checked below would not
    // reach the log.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the link lines are debug lines
    // Each of these is written in degrees, as the labels say or as the values suggest; the checks
    // below show which are converted on loading and which are not.
    CParamBlockGorbo* block = LoadBlock(PropertyListBuilder()
                                            .Float("Fast Turn Angle (deg)", 90.0f)
                                            .Float("Throw Target Cone Angle (deg)", 60.0f)
                                            .Float("HB Max Yaw (deg)", 45.0f)
                                            .Vector("Eye Glow Rotation (deg)", 0.0f, 180.0f, -90.0f)
                                            .Vector("HB Attach Rotation (deg)", 0.0f, 90.0f, 0.0f)
                                            .Float("Left Footprint Yaw Offset", 180.0f)
                                            .Float("Max Torso Twist Angle (deg)", 30.0f));
    ASSERT_NE(nullptr, block) << mLog;
    // The scale is 1 / (threshold 6 - walk 4) = 0.5 and the cosine is that of the 30 degrees in
    // the base rates. The whole line is matched up to its line break, so a changed wording or
    // number format fails too.
    EXPECT_NE(std::string::npos, mLog.find("Gorbo: GorboParams linked, blend scale 0.5, target cone cosine 0.866025\n"))
        << mLog;
    // The inverses of the animation rates 2 and 4, worked out once at load; this is why a rate of
    // 0 has to be refused.
    EXPECT_FLOAT_EQ(0.5f, block->GetInvAnimWalkRate());
    EXPECT_FLOAT_EQ(0.25f, block->GetInvAnimRunRate());
    // 90 degrees, in radians after the load.
    EXPECT_NEAR(Qorv::kPi / 2.0f, block->mfFastTurnAngle, 1e-5f);
    // The field keeps its name but holds a cosine after loading: cos 60 degrees = 0.5. Code that
    // reads it must compare it with a cosine and not with an angle.
    EXPECT_NEAR(0.5f, block->mfThrowTargetConeAngle, 1e-5f);
    EXPECT_NEAR(Qorv::kPi / 4.0f, block->mfHBMaxYaw, 1e-5f);
    // A vector of angles is converted for each axis, with its sign kept: 180 gives pi and -90
    // gives minus pi / 2.
    EXPECT_NEAR(Qorv::kPi, block->mEyeGlowRotation.y, 1e-5f);
    EXPECT_NEAR(-Qorv::kPi / 2.0f, block->mEyeGlowRotation.z, 1e-5f);
    EXPECT_NEAR(Qorv::kPi, block->mfLeftFootprintYawOffset, 1e-5f);
    // Still 90 after the load. Converting it here as well would apply the conversion twice.
    EXPECT_EQ(90.0f, block->mHBAttachRotation.y) << "converted when the beam is attached";
    EXPECT_EQ(30.0f, block->mfMaxTorsoTwistAngle) << "read by nothing, left as it stands";
    // From here on the values come from the block's defaults, since the stream sets none of them.
    EXPECT_EQ(1.0f, block->mfThrowCameraFreezeTime);
    // Index 3 is alpha, after red, green and blue.
    EXPECT_EQ(1.0f, block->mafGrabTargetBlinkColor[3]);
    EXPECT_EQ(Qorv::Vector3(0.0f, 11.5f, 9.64f), block->mSpecialAttackCamPos);
    EXPECT_EQ(Qorv::Vector3(0.0f, 1.0f, 1.5f), block->mSpecialAttackCamTarg);
    EXPECT_EQ(4.5f, block->mfNearFadeDistance);
    EXPECT_EQ(10.0f, block->mfFarFadeDistance);
    // The beam reference may be left unset and the block still links; the physics reference may
    // not, as DoesNotLinkWithoutItsPhysicsBlock shows.
    EXPECT_EQ(nullptr, block->GetHeatBeamParams()) << "linked without a heat beam";
    EXPECT_NE(nullptr, block->GetPhysicsParams());
}

namespace {

// One block to load and what must come of it. The values are added to an empty builder and laid
// over the passing rates, so a case names only what it changes.
struct SGorboCheckCase
{
    // Used in the failure message and, turned into an identifier, as the name of the test.
    const char* name;
    std::function<void(PropertyListBuilder&)> values;
    bool loads;
    // Run only on a block that loaded; nullptr where the outcome of the load is all there is to
    // check.
    std::function<void(const CParamBlockGorbo&)> check;
};

// The limits are tried from both sides where it matters. A threshold equal to the walk rate is
// accepted and gives a scale of 1, where 1 / (4 - 4) would divide by zero. A variance above its
// delay is not refused but cut down to it, 7 to 5, while 3 stays. A battery cost of 0 is allowed
// and -1 is not.
const SGorboCheckCase kGorboCheckCases[] = {
    {"walk 5 over run 4", [](PropertyListBuilder& b) { b.Float("Walk Rate", 5.0f).Float("Run Rate", 4.0f); }, false,
     nullptr},
    {"threshold 3 under walk 4", [](PropertyListBuilder& b) { b.Float("Anim Run/Walk Blend Threshold", 3.0f); }, false,
     nullptr},
    {"threshold 9 over run 8", [](PropertyListBuilder& b) { b.Float("Anim Run/Walk Blend Threshold", 9.0f); }, false,
     nullptr},
    {"threshold equal to walk", [](PropertyListBuilder& b) { b.Float("Anim Run/Walk Blend Threshold", 4.0f); }, true,
     [](const CParamBlockGorbo& g) { EXPECT_EQ(1.0f, g.GetWalkRunBlendScale()); }},
    {"anim walk rate 0", [](PropertyListBuilder& b) { b.Float("Anim Walk Rate", 0.0f); }, false, nullptr},
    {"anim run rate 0", [](PropertyListBuilder& b) { b.Float("Anim Run Rate", 0.0f); }, false, nullptr},
    {"variance 7 over delay 5",
     [](PropertyListBuilder& b) { b.Float("Idle Ambient Delay", 5.0f).Float("Idle Ambient Variance", 7.0f); }, true,
     [](const CParamBlockGorbo& g) { EXPECT_EQ(5.0f, g.mfIdleAmbientVariance); }},
    {"variance 3 under delay 5",
     [](PropertyListBuilder& b) { b.Float("Idle Ambient Delay", 5.0f).Float("Idle Ambient Variance", 3.0f); }, true,
     [](const CParamBlockGorbo& g) { EXPECT_EQ(3.0f, g.mfIdleAmbientVariance); }},
    {"heat beam cost -1", [](PropertyListBuilder& b) { b.Float("HB Battery Cost (sec)", -1.0f); }, false, nullptr},
    {"heat beam cost 0", [](PropertyListBuilder& b) { b.Float("HB Battery Cost (sec)", 0.0f); }, true, nullptr},
    {"car drop-off delay -1", [](PropertyListBuilder& b) { b.Float("Belch Car Dropoff Delay (sec)", -1.0f); }, false,
     nullptr},
    {"wind breaker cost -1", [](PropertyListBuilder& b) { b.Float("WindBreaker Battery Cost", -1.0f); }, false,
     nullptr},
    {"big butt cost -1", [](PropertyListBuilder& b) { b.Float("BB Battery Cost", -1.0f); }, false, nullptr},
    {"belch cost -1", [](PropertyListBuilder& b) { b.Float("Belch Battery Cost", -1.0f); }, false, nullptr},
    {"4 decals over 90 degrees",
     [](PropertyListBuilder& b) { b.Int("Lv1 Decals Per Attack", 4).Float("Lv1 Decal Sweep Angle", 90.0f); }, true,
     [](const CParamBlockGorbo& g) {
         // The step is the sweep divided by the count, with the sign turned: 90 degrees over 4
         // decals is 22.5 degrees, or pi / 8, stored as a negative number.
         EXPECT_NEAR(-Qorv::kPi / 8.0f, g.maBelchDecals[1].mfStepAngle, 1e-6f);
         // The sweep itself is only converted to radians and stays positive.
         EXPECT_NEAR(Qorv::kPi / 2.0f, g.maBelchDecals[1].mfSweepAngle, 1e-6f);
     }},
    {"no decals",
     [](PropertyListBuilder& b) { b.Int("Lv0 Decals Per Attack", 0).Float("Lv0 Decal Sweep Angle", 90.0f); }, true,
     [](const CParamBlockGorbo& g) { EXPECT_EQ(0.0f, g.maBelchDecals[0].mfStepAngle); }},
    {"level 0 decals -1", [](PropertyListBuilder& b) { b.Int("Lv0 Decals Per Attack", -1); }, false, nullptr},
    {"level 1 decals -1", [](PropertyListBuilder& b) { b.Int("Lv1 Decals Per Attack", -1); }, false, nullptr},
};

// Adds a case as parameter to the fixture above, so the table uses the same LoadBlock and log.
class ParamBlockGorboCheckTest : public ParamBlockGorboTest, public testing::WithParamInterface<SGorboCheckCase>
{};

} // namespace

// Runs once for each entry of the table. A refused block must come back as null and leave its name
// out of the log; an accepted one must be there and pass its own check.
TEST_P(ParamBlockGorboCheckTest, RejectsABadBlockSilentlyAndKeepsTheOthers)
{
    const SGorboCheckCase& c = GetParam();
    PropertyListBuilder values;
    c.values(values);
    CParamBlockGorbo* block = LoadBlock(values);
    // An EXPECT, so the test goes on after a mismatch and the log is still examined; the later
    // code therefore has to cope with a null block.
    EXPECT_EQ(c.loads, block != nullptr) << c.name << ": " << mLog;
    if (!c.loads)
    {
        // The block's name is searched for and not a certain message, so a line of any kind that
        // mentions the block counts as a word about it.
        EXPECT_EQ(std::string::npos, mLog.find("GorboParams")) << "refused without a word: " << mLog;
    }
    // Both tests are needed: the block is null if a case that should load was refused, and calling
    // an empty std::function would throw.
    if (block && c.check)
        c.check(*block);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamBlockGorboCheckTest, testing::ValuesIn(kGorboCheckCases),
                         [](const testing::TestParamInfo<SGorboCheckCase>& info) {
                             // The case names hold spaces and signs, which a test name may not
                             // contain, so they are turned into an identifier. Names in the table
                             // must stay distinct after that, as googletest requires unique names
                             // within a suite.
                             return QorvTest::LabelTestName(info.param.name, '_');
                         });

TEST_F(ParamBlockGorboTest, DoesNotLinkWithoutItsPhysicsBlock)
{
    // The rates pass and the physics object is in the stream, so the unset reference is the only
    // cause left for the null result.
    EXPECT_EQ(nullptr, LoadBlock(PropertyListBuilder(), false)) << mLog;
    EXPECT_EQ(std::string::npos, mLog.find("linked")) << mLog;
}

namespace {

// The parameter tells whether the beam's block is written before the mech's block.
class ParamBlockGorboBeamTest : public ParamBlockGorboTest, public testing::WithParamInterface<bool>
{};

} // namespace

// Placed before or after the mech's block, a heat-beam block that fails its
// own link is destroyed with a word, and the mech's block names no beam.
TEST_P(ParamBlockGorboBeamTest, AHeatBeamBlockThatFailsItsLinkLeavesTheMechWithoutABeam)
{
    CParamBlockGorbo* block = LoadWithFailingBeam(GetParam());
    ASSERT_NE(nullptr, block) << mLog;
    // The block was given the beam's id, so null here means the reference did not survive the
    // beam's failed link; a pointer kept at this place would lead to a destroyed object.
    EXPECT_EQ(nullptr, block->GetHeatBeamParams()) << mLog;
    // Two separate lines are expected: the beam's own complaint about a missing texture, then the
    // notice that an object failed to link and is destroyed. The order of the two is not checked.
    EXPECT_NE(std::string::npos, mLog.find("Weapons: error: a heat beam block has no")) << mLog;
    EXPECT_NE(std::string::npos, mLog.find("failed to link and is destroyed")) << mLog;
}

// Bool() gives false and true, so both orders in the stream run and must end the same way.
INSTANTIATE_TEST_SUITE_P(BeamPlaced, ParamBlockGorboBeamTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the two runs by where the beam stands, relative to the mech's
                             // block, instead of by 0 and 1.
                             return std::string(info.param ? "Before" : "After");
                         });

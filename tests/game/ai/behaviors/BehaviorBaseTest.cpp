// The behaviour contract: its identity, the switch rules' defaults, and the
// debug texts of every behaviour class, no two alike.
#include "engine/ai/ProcessParameters.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/ai/behaviors/B_Default.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Overrides nothing but what a behaviour must.
class PlainBehavior : public B_Base
{
public:
    PlainBehavior() : B_Base(GameAIProcess::DefaultAIProcessParameters()) {}
    const char* GetDebugText() const override { return "PlainBehavior"; }
};

// Its single override shows which defaults hang on CanSwitchFrom: with true here, the investigate
// rule must turn true without being overridden itself.
class Switchable : public PlainBehavior
{
public:
    bool CanSwitchFrom() override { return true; }
};

} // namespace

TEST(BehaviorBase, TheBaseAnswersItsIdentityAndTheSwitchRuleDefaults)
{
    PlainBehavior plain;
    EXPECT_STREQ("B_Base", plain.GetClassID()->GetName());
    EXPECT_EQ(&plain, plain.GetAs(&B_Base::s_ClassInfo));
    // GetAs is asked by address, and a local's address is no class's info, so the answer must be
    // null rather than a cast.
    const int otherClass = 0;
    EXPECT_EQ(nullptr, plain.GetAs(&otherClass));
    // The count is 1 from construction, without AddReference. These objects are locals that end
    // with their scope, so the test never calls Release on them.
    EXPECT_EQ(1, plain.GetReferenceCount()) << "the creator's";
    EXPECT_FALSE(plain.IsReplaceable());
    EXPECT_FALSE(plain.CanSwitchFrom());
    EXPECT_FALSE(plain.CanSwitchFromForInvestigate());
    EXPECT_FALSE(plain.FinishedUponSwitchingFrom());
    EXPECT_TRUE(plain.CanSwitchFromAsDefault());
    Switchable switchable;
    EXPECT_TRUE(switchable.CanSwitchFromForInvestigate()) << "follows CanSwitchFrom";
    Qorv::ProcessParameters entry;
    EXPECT_EQ(1u, plain.Execute(entry, 0.001f)) << "the engine's default";
    // B_Default answers 0 where the base answers 1, and it must do so with an entry that has had
    // no agent set.
    EXPECT_EQ(0u, GameAIProcess::Behavior::Default().Execute(entry, 0.001f));
}

TEST(BehaviorBase, EveryBehaviourClassReturnsItsOwnName)
{
    // Paired by index with names, whose size bounds the loop: a new class needs an entry in both,
    // at the same place.
    const B_Base* behaviours[] = {&GameAIProcess::Behavior::Default(), &GameAIProcess::Behavior::CarDebug()};
    const char* names[] = {"B_Default", "B_CarDebug"};
    std::set<std::string> seen;
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
    {
        EXPECT_STREQ(names[i], behaviours[i]->GetDebugText());
        EXPECT_TRUE(seen.insert(behaviours[i]->GetDebugText()).second) << names[i] << " twice";
    }
}

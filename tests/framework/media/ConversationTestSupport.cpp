/*
 * Brings up the services a conversation test needs, builds conversations for it and takes
 * everything down again. Conversations arrive in two ways: Load and LoadGroup write a group file
 * to the scratch disc and send it through the manager's queue, while MakePlaced fills one object
 * from property texts and registers it. The button array and the list of script calls are shared
 * by the whole file, because the manager and the script seam reach them through plain functions.
 * SetUp resets both before a test runs, and the test then drives the manager with Advance, Frame
 * and SetButton.
 */
#include "tests/framework/media/ConversationTestSupport.h"

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CConversation.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/SoundManager.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/StringTableTexts.h"

namespace QorvTest {

namespace {

Qorv::Controls::Controller::SButton saButtons[8];

const Qorv::Controls::Controller::SButton* fakeButton(unsigned int button)
{
    // Buttons 0 to 7 exist; any higher number gives null instead of an entry.
    return button < 8 ? &saButtons[button] : nullptr;
}

int recordCall(const char* name, const CScriptCallSeam::SArg*, int)
{
    // Only the name is kept; the arguments are dropped. The OK status tells the caller that the
    // call was handled.
    ConversationScriptCalls().push_back(name);
    return CScriptCallSeam::kStatusOk;
}

} // namespace

std::vector<std::string>& ConversationScriptCalls()
{
    // Built on first use and returned by reference, so the recorder, SetUp and the tests all work
    // on the same list.
    static std::vector<std::string> sCalls;
    return sCalls;
}

void ConversationTest::SetUp()
{
    ObjectModelTest::SetUp();
    mpDisc = std::make_unique<DiscScratch>();
    Qorv::PropertyListRegistrar::Init();
    CGameTimer::Reset();
    // The sound start takes the scratch disc, so the disc must already exist.
    ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(*mpDisc));
    ConversationManager::Init("CONV", "ENG", 0, 3);
    ConversationManager::EnableSubtitles(true);
    ConversationManager::SetButtonSource(fakeButton);
    for (auto& button : saButtons)
        button = {};
    ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
    // The string tables outlive a test, so texts left by an earlier one are removed before this
    // one starts.
    Qorv::StringTableManager::Instance()->Clear(false);
    ConversationScriptCalls().clear();
    CScriptCallSeam::SetCaller(recordCall);
}

void ConversationTest::TearDown()
{
    // The manager is flushed and shut down while sound, disc and object model still exist; those
    // follow in that order.
    ConversationManager::Flush();
    ConversationManager::Shutdown();
    ConversationManager::SetButtonSource(nullptr);
    CScriptCallSeam::SetCaller(nullptr);
    SoundManager::Reset(true);
    // The tables stay: a game started by a later test takes them as its own.
    Qorv::StringTableManager::Instance()->Clear(false);
    mpDisc.reset();
    ObjectModelTest::TearDown();
}

bool ConversationTest::LoadGroup(const std::string& group,
                                 const std::vector<Qorv::Tools::SConversationSource>& conversations)
{
    mpDisc->Write("CONV/ENG/" + group + ".cnv", Qorv::Tools::MakeConversationFile(conversations));
    mpDisc->Mount();
    if (!ConversationManager::QueueLoad(group.c_str()))
        return false;
    // The names are looked up only after this step has followed the queued load.
    ConversationManager::PostLoadStream();
    for (const auto& conversation : conversations)
    {
        if (!ConversationManager::GetConversationByName(conversation.name.c_str()))
            return false;
    }
    return true;
}

std::vector<CConversation*> ConversationTest::Load(const std::vector<std::pair<std::string, unsigned int>>& specs)
{
    std::vector<Qorv::Tools::SConversationSource> sources;
    for (const auto& spec : specs)
    {
        Qorv::Tools::SConversationSource source{spec.first, {}};
        // Line numbers start at 1: the spec {"P", 3} gives the tags P_1, P_2 and P_3.
        for (unsigned int i = 1; i <= spec.second; ++i)
            source.lines.push_back({"SPK", spec.first + "_" + std::to_string(i)});
        sources.push_back(source);
    }
    // A fatal assertion cannot be used in a function that returns a value. After a failed load the
    // list can therefore hold null entries.
    EXPECT_TRUE(LoadGroup("Test", sources));
    std::vector<CConversation*> loaded;
    for (const auto& spec : specs)
        loaded.push_back(ConversationManager::GetConversationByName(spec.first.c_str()));
    return loaded;
}

CConversation* ConversationTest::MakePlaced(const std::string& name,
                                            const std::map<std::string, std::string>& properties)
{
    auto* conversation = static_cast<CConversation*>(CConversation::CreateOb());
    std::map<std::string, std::string> values = {
        {"Allow Conv Skip", "1"}, {"Allow Line Skip", "0"}, {"Suspend Gameplay", "1"},     {"Single Use", "0"},
        {"Show Text Box", "1"},   {"Duck Sounds", "0"},     {"Fade Out/In On Start", "0"}, {"Fade Out/In On End", "0"}};
    // Given properties replace the defaults of the same name, and other names are added to them.
    for (const auto& entry : properties)
        values[entry.first] = entry.second;
    SetPropertyTexts("CConversation", conversation, values);
    // The property texts must be in place before this step, and the name before the object enters
    // the registry.
    EXPECT_TRUE(CConversation::StaticPostStuff(conversation));
    conversation->SetName(name.c_str());
    CObjectRegistry::spCurrentManager->AddObject(conversation);
    return conversation;
}

void ConversationTest::SetTexts(const std::map<std::string, std::string>& texts)
{
    // Texts add up over several calls, and a repeated tag takes the newer text. The whole merged
    // set is loaded each time.
    for (const auto& entry : texts)
        mTexts[entry.first] = entry.second;
    QorvTest::LoadTexts(mTexts);
}

void ConversationTest::Advance(unsigned int milliseconds)
{
    // The clock moves before the update, so the manager already sees the new time. The update
    // itself is passed a delta of 0.
    CGameTimer::suGameTimerLowerOrderMilliseconds += milliseconds;
    ConversationManager::Update(0.0f);
}

void ConversationTest::Frame()
{
    ConversationManager::Update(0.0f);
}

void ConversationTest::SetButton(unsigned int button, int now, int previous)
{
    // The button must be 0 to 7. Both values stay as set until the next call; no update turns the
    // current value into the previous one.
    saButtons[button].miValue = now;
    saButtons[button].miPrevious = previous;
}

} // namespace QorvTest

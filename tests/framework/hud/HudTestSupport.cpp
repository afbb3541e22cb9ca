#include "tests/framework/hud/HudTestSupport.h"

#include "engine/2d/Hud.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudText.h"
#include "framework/render/RenderSys.h"
#include "tests/framework/main/GameTestSupport.h"

#include <cstring>

namespace QorvTest {

std::u16string ShownText(const CHudText* text)
{
    std::u16string out;
    for (const unsigned short* c = text->GetAtom().GetString(); *c; ++c)
        out.push_back(static_cast<char16_t>(*c));
    return out;
}

void HudTest::SetUp()
{
    ConversationTest::SetUp();
    // The layers are made once per run with their first size: let the game's
    // start-up make them, as it would had any other test started it first.
    // It makes the game's update manager, so the test's own comes after it.
    StartGameOnce();
    mpSavedUpdates = CUpdateManager::spCurrent;
    mpUpdates.reset(new CUpdateManager());
    CHudManager& huds = CHudManager::Instance();
    ASSERT_NE(nullptr, huds.GetHud(CHudManager::kLayer0));
    ASSERT_NE(nullptr, huds.GetHud(CHudManager::kLayer1));
    huds.Stop();
    // Records hand their init data to the next record of the class: every
    // test reads its records from the defaults.
    CHudElement::sInitData = CHudElement::SInitData();
    CHudText::sInitData = CHudText::SInitData();
    for (unsigned layer = 0; layer < CHudManager::kNumLayers; ++layer)
    {
        const auto which = static_cast<CHudManager::EHudLayer>(layer);
        while (huds.GetHideCount(which) > 0)
            huds.Show(which);
        huds.Show(which);
    }
    RenderSys::SetLogicalPixelScale(1.0f, 1.0f);
    // Image i is 32(i + 1) x 16(i + 1) texels.
    std::string metrics = std::to_string(kDefinitions) + "\n";
    for (unsigned i = 0; i < kDefinitions; ++i)
        metrics += std::to_string(i) + " s 0 0 " + std::to_string(32 * (i + 1) - 1) + " " +
                   std::to_string(16 * (i + 1) - 1) + " 0 0\n";
    mBank.Create(metrics.c_str(), nullptr, 0);
}

void HudTest::TearDown()
{
    CHudManager::Instance().Stop();
    CHudElement::sInitData = CHudElement::SInitData();
    CHudText::sInitData = CHudText::SInitData();
    ConversationTest::TearDown();
    mpUpdates.reset();
    CUpdateManager::spCurrent = mpSavedUpdates;
    RenderSys::SetLogicalPixelScale(1.0f, 1.0f);
}

void HudTest::SetProperty(const char* list, void* object, const char* name, const std::string& value)
{
    SetPropertyTexts(list, object, {{name, value}});
}

std::string HudTest::ColorText(const Qorv::Color& color)
{
    int32_t value = 0;
    const uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(&value, bytes, sizeof(value));
    return std::to_string(value);
}

CHudElement* HudTest::Element(const char* name, unsigned layer, unsigned xAlignment, unsigned yAlignment)
{
    CHudElement* element = Make<CHudElement>(name);
    SetProperty("CHudElement", element, "HUD Layer", std::to_string(layer));
    SetProperty("CHudElement", element, "X Alignment", std::to_string(xAlignment));
    SetProperty("CHudElement", element, "Y Alignment", std::to_string(yAlignment));
    EXPECT_EQ(0u, element->Init());
    element->Enable();
    return element;
}

void HudTest::Frame(float dt)
{
    mpUpdates->PerFrameUpdate(dt);
    CGameObject::MaintainDefferedLists();
    CHudManager::Instance().Update();
}

void HudTest::Tick(float dt)
{
    mpUpdates->PreCollideUpdate(dt);
    CGameObject::MaintainDefferedLists();
}

} // namespace QorvTest

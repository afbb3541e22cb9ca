#pragma once
// Fixture of the HUD tests: the object model with property lists and string
// tables (from the conversation fixture), an update manager of its own, both
// HUD layers initialised and stopped, a pixel scale of 1 and a sprite bank
// whose definition i is (32 (i + 1) - 1) x (16 (i + 1) - 1) texels.
#include "tests/framework/media/ConversationTestSupport.h"

#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteDefinition.h"
#include "engine/gfx/device/Color.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/update/CUpdateManager.h"

#include <map>
#include <memory>
#include <string>

class CHudText;

namespace QorvTest {

// The text a HUD text shows now; narrowed for tests whose texts are ASCII.
std::u16string ShownText(const CHudText* text);
inline std::string ShownAscii(const CHudText* text)
{
    const std::u16string wide = ShownText(text);
    return std::string(wide.begin(), wide.end());
}

class HudTest : public ConversationTest
{
protected:
    static constexpr unsigned kDefinitions = 16;

    void SetUp() override;
    void TearDown() override;

    // Sets a property of the class's list from text; fails the test when the list or name is unknown.
    static void SetProperty(const char* list, void* object, const char* name, const std::string& value);
    // A colour as the text of its property.
    static std::string ColorText(const Qorv::Color& color);

    // A run-time object: named, registered, managed, initialised (not enabled).
    template <class T>
    T* Make(const char* name)
    {
        T* object = new T();
        object->SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(object);
        CGameObject::ManageObject(object);
        return object;
    }
    // An initialised, enabled element on a layer with its alignments.
    CHudElement* Element(const char* name, unsigned layer = 0, unsigned xAlignment = 0, unsigned yAlignment = 2);

    void Frame(float dt); // per-frame pass, deferred lists, HUD update
    void Tick(float dt);  // pre-collision pass, deferred lists

    Qorv::SpriteBank mBank;
    std::unique_ptr<CUpdateManager> mpUpdates;
    CUpdateManager* mpSavedUpdates = nullptr;
};

} // namespace QorvTest

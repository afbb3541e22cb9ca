// Every class's asset references, as the level loader fills them: level data
// may name an asset of any type, and a reader that casts what it gets must only
// ever get the type it takes.
#include "engine/core/asset/AssetManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SRow
{
    const char* mpList;
    const char* mpProperty;
    const char* mpTaken;   // the type the reader casts to
    const char* mpOffered; // what damaged data names instead
};

// The confusions that reached a reader's cast before, and one of each other kind.
const SRow kRows[] = {
    {"CLuaScriptModule", "Script", "LUA", "TEXTUREDICT"},
    {"CQexLuaScriptModule", "Script", "LUA", "TEXT"},
    {"CRenderWorld", "Render World Asset", "RENDERWORLD", "RENDEROB"},
    {"CRenderWorld", "Blob Shadow Texture", "TEXTUREREF", "TEXTUREDICT"},
    {"CCollisionWorld", "World Mop", "COLLISIONMESH", "RENDEROB"},
    {"CPhysicsParams", "Collision Mesh", "COLLISIONMESH", "RENDEROB"},
    {"CMeshArchetype", "LOD0 asset", "RENDEROB", "COLLISIONMESH"},
    {"CSkydomeArchetype", "Sky Dome 0", "RENDEROB", "ANIM"},
    {"CSun", "Sun Render Object", "RENDEROB", "TEXTUREREF"},
    {"CSimpleParticleArchetype", "Particle Texture", "TEXTUREREF", "RENDEROB"},
    {"CSplineFollow", "Spline Asset", "SPLINE", "ANIM"},
    {"CCutscene", "Animation", "ANIM", "CUTSCENEDATA"},
    {"CCutscene", "Keyframe Data", "CUTSCENEDATA", "ANIM"},
    {"CDecorationArchetype", "Animation", "ANIM", "SPLINE"},
    {"CDecalSpawner", "Decal Sprite", "TEXTUREREF", "TEXTUREDICT"},
    {"CShellObject", "Shell Data", "SHELLDATA", "TEXT"},
    {"CSpriteBank", "Metrics Asset", "TEXT", "TEXTUREREF"},
    {"CSoundSingleArchetype", "Sound Asset", "SOUNDREF", "SOUNDBANK"},
    {"CAudioMultipleStream", "Audio Marker 1", "AUDIOMARKERDATA", "SOUNDREF"},
    {"CMissionSpec", "Host Lua Script", "LUA", "SHELLDATA"},
    {"CBuilding", "Initial Collision Mesh", "COLLISIONMESH", "RENDEROB"},
    {"CAnimObjectZethArchetype", "Idle Anim", "ANIM", "RENDEROB"},
    {"CParamBlockZeth", "Shield Front", "RENDEROB", "ANIM"},
    {"CParamBlockWeaponElectroCone", "Zap Effect Texture 1", "TEXTUREREF", "RENDEROB"},
    {"CParamBlockWeaponFireBeam", "Base Fire Beam Texture", "TEXTUREREF", "COLLISIONMESH"},
};

// Offset-bound fields land in this block; every field is a pointer.
alignas(16) unsigned char gObject[1 << 16];

class AssetReferenceTypesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Qorv::AssetManager::Init();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        // The manager stays: the test program's started game keeps it for the whole process.
        Qorv::AssetManager::Instance()->DestroyAll();
        QorvTest::StopObjectRecords();
    }

    // Reads id into the property as the loader does for an object of that name.
    static void* ReadId(Qorv::Property* property, uint64_t id, const char* objectName)
    {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(id >> (56 - 8 * i));
        Qorv::MemSerialData data;
        data.Open(bytes, sizeof bytes, nullptr);
        Qorv::PropertyObjectFactory::SetCurrentName(objectName);
        void* field = property->IsAddressMode() ? property->GetAddress() : gObject + property->GetOffset();
        static_cast<Qorv::Game::AssetProperty*>(property)->SetValue(gObject, reinterpret_cast<void*>(1));
        EXPECT_TRUE(property->Read(gObject, &data));
        void* value = nullptr;
        std::memcpy(&value, field, sizeof value);
        return value;
    }
};

TEST_F(AssetReferenceTypesTest, AnAssetOfAnotherTypeResolvesToNothingWithOneWarning)
{
    for (const SRow& row : kRows)
    {
        SCOPED_TRACE(std::string(row.mpList) + " / " + row.mpProperty);
        Qorv::PropertyList* list = Qorv::PropertyObjectFactory::FindPropertyList(row.mpList);
        ASSERT_NE(nullptr, list);
        Qorv::Property* property = list->FindProperty(row.mpProperty);
        ASSERT_NE(nullptr, property);
        ASSERT_EQ(Qorv::Game::AssetProperty::kTypeId, property->GetType());

        Qorv::AssetHandler::HandlerDesc taken, offered;
        taken.mpTypeName = row.mpTaken;
        offered.mpTypeName = row.mpOffered;
        int right = 1, wrong = 2;
        Qorv::AssetManager* assets = Qorv::AssetManager::Instance();
        ASSERT_TRUE(assets->RegisterAsset(0x10, &right, &taken));
        ASSERT_TRUE(assets->RegisterAsset(0x20, &wrong, &offered));

        QorvTest::LogCapture log;
        EXPECT_EQ(&right, ReadId(property, 0x10, "Thing"));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(nullptr, ReadId(property, 0x20, "Thing"));
        const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
        ASSERT_EQ(1u, warnings.size());
        const std::string expected = std::string("AssetManager: \"Thing\" property \"") + row.mpProperty +
                                     "\": asset 0x0000000000000020 is " + row.mpOffered + ", not " + row.mpTaken +
                                     "; ignored";
        EXPECT_EQ(expected, warnings[0]);
        ReadId(property, 0, "Thing"); // class-wide fields must not keep the test's asset
        assets->DestroyAll();
    }
    Qorv::PropertyObjectFactory::SetCurrentName("");
}

TEST_F(AssetReferenceTypesTest, EveryAssetReferenceOfEveryClassNamesTheTypeItTakes)
{
    // "Attached Asset" is read into a scratch value nothing casts; a sprite's
    // "Sprite Bank" is linked as a placed object, not looked up as an asset.
    auto exempt = [](const std::string& list, const std::string& property) {
        return list == "CAssetAttachment" || (list == "CHudSprite" && property == "Sprite Bank");
    };
    for (Qorv::PropertyListRegistrant* r = Qorv::PropertyListRegistrar::GetRegistrationList(); r;
         r = r->GetNextRegistrant())
    {
        Qorv::PropertyList* list = r->GetList();
        if (!list)
            continue;
        for (Qorv::Property* p = list->GetFirstProperty(); p; p = list->GetNextProperty())
        {
            if (p->GetType() != Qorv::Game::AssetProperty::kTypeId || exempt(r->GetName(), p->GetName()))
                continue;
            auto* asset = dynamic_cast<Qorv::Game::AssetProperty*>(p);
            ASSERT_NE(nullptr, asset) << r->GetName() << " / " << p->GetName();
            EXPECT_NE(nullptr, asset->GetAssetType()) << r->GetName() << " / " << p->GetName();
        }
    }
}

TEST_F(AssetReferenceTypesTest, AMissingIdLogsTheObjectThePropertyAndTheId)
{
    Qorv::Property* property =
        Qorv::PropertyObjectFactory::FindPropertyList("CSplineFollow")->FindProperty("Spline Asset");
    ASSERT_NE(nullptr, property);
    QorvTest::LogCapture log;
    EXPECT_EQ(nullptr, ReadId(property, 0x4C32000000000099ull, "Mover"));
    EXPECT_EQ(std::vector<std::string>{"AssetManager: \"Mover\" property \"Spline Asset\": asset 0x4c32000000000099 "
                                       "is not loaded"},
              log.Texts(Qorv::Log::kWarning));
    EXPECT_EQ(nullptr, ReadId(property, 0, "Mover")); // id 0 names nothing and is no fault
    EXPECT_EQ(1u, log.Lines().size());
    Qorv::PropertyObjectFactory::SetCurrentName("");
}

} // namespace

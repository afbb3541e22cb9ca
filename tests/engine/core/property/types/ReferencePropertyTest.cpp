#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/io/DiscBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReferencePropertyTest : testing::Test
{
    void SetUp() override { QorvTest::StartLevelScope(); }
    void TearDown() override { QorvTest::StopLevelScope(); }

    // Reads an 8-byte id into the field through a new property of the type.
    bool ReadId(uint32_t type, bool localStorage, uint64_t id, void** field, Qorv::Property** keep = nullptr)
    {
        Qorv::Tools::DiscBytes bytes;
        bytes.PutU64(id);
        mBytes = bytes.Bytes();
        Qorv::MemSerialData data;
        data.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr);
        Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(type, localStorage);
        property->SetAddress(field);
        bool read = property->Read(nullptr, &data);
        if (keep)
            *keep = property;
        else
            Qorv::PropertyFactory::DestroyProperty(property);
        return read;
    }

    std::vector<uint8_t> mBytes;
};

} // namespace

TEST_F(ReferencePropertyTest, AssetReferencesWriteBackTheIdOfTheirAsset)
{
    int asset = 0;
    Qorv::AssetHandler::HandlerDesc handler;
    ASSERT_TRUE(Qorv::AssetManager::Instance()->RegisterAsset(0x1234567800000009ull, &asset, &handler));
    void* field = nullptr;
    Qorv::Property* property = nullptr;
    ASSERT_TRUE(ReadId(512, false, 0x1234567800000009ull, &field, &property));
    EXPECT_EQ(&asset, field);

    std::vector<uint8_t> out(8);
    Qorv::MemSerialData data;
    data.Open(out.data(), 8, nullptr);
    ASSERT_TRUE(property->Write(nullptr, &data));
    EXPECT_EQ(mBytes, out);
    EXPECT_FALSE(property->FromString(nullptr, "9"));
    char text[16];
    EXPECT_FALSE(property->ToString(nullptr, text, sizeof text));
    Qorv::PropertyFactory::DestroyProperty(property);

    ASSERT_TRUE(ReadId(512, false, 0, &field)); // id 0 is never an asset
    EXPECT_EQ(nullptr, field);
    Qorv::AssetManager::Instance()->DestroyAll();
}

TEST_F(ReferencePropertyTest, LocalStorageKeepsTheRawIdAndLinksNothing)
{
    void* field = &field;
    Qorv::Property* property = nullptr;
    ASSERT_TRUE(ReadId(513, true, 42, &field, &property));
    EXPECT_EQ(42u, static_cast<Qorv::Game::InstancePropertyLocalStorage*>(property)->GetId());
    EXPECT_EQ(&field, field); // untouched
    Qorv::PropertyFactory::DestroyProperty(property);
}

TEST_F(ReferencePropertyTest, InstanceLinksResolveAgainOnEveryLink)
{
    int target = 0, other = 0;
    void* field = nullptr;
    ASSERT_TRUE(ReadId(513, false, 0, &field)); // an instance id of 0 is an ordinary id
    EXPECT_EQ(nullptr, field);
    Qorv::InstancePropertyLinker::LinkObject(nullptr);
    EXPECT_EQ(nullptr, field); // nothing registered under 0 yet
    Qorv::UidRegistry::Register(0, &target);
    Qorv::InstancePropertyLinker::LinkObject(nullptr);
    EXPECT_EQ(&target, field);
    Qorv::UidRegistry::Register(0, &other);
    Qorv::InstancePropertyLinker::LinkObject(nullptr);
    EXPECT_EQ(&other, field);
}

// An object that goes: its own fields are never written again, even by a
// later object at its address, and the fields of other objects that were
// linked to it read null; fields linked to anything else keep their object.
TEST_F(ReferencePropertyTest, AForgottenObjectLeavesNoRecordsAndNoLinkedFieldHoldingIt)
{
    struct SObject
    {
        void* mpRef = nullptr;
    };
    SObject gone, referrer, bystander;
    int other = 0;
    Qorv::UidRegistry::Register(1, &gone);
    Qorv::UidRegistry::Register(2, &other);
    ASSERT_TRUE(Qorv::InstancePropertyLinker::RegisterForLink(&gone, 2, &gone.mpRef));
    ASSERT_TRUE(Qorv::InstancePropertyLinker::RegisterForLink(&referrer, 1, &referrer.mpRef));
    ASSERT_TRUE(Qorv::InstancePropertyLinker::RegisterForLink(&bystander, 2, &bystander.mpRef));
    for (void* object : {static_cast<void*>(&gone), static_cast<void*>(&referrer), static_cast<void*>(&bystander)})
        Qorv::InstancePropertyLinker::LinkObject(object);
    ASSERT_EQ(&gone, referrer.mpRef);

    Qorv::InstancePropertyLinker::Forget(&gone, true);
    EXPECT_EQ(nullptr, referrer.mpRef);
    EXPECT_EQ(&other, bystander.mpRef);
    gone.mpRef = nullptr;
    Qorv::InstancePropertyLinker::LinkObject(&gone); // the address of a new object
    EXPECT_EQ(nullptr, gone.mpRef) << "the records went with the old object";

    // Without clearing (the whole level goes), the referrers keep their value.
    Qorv::InstancePropertyLinker::LinkObject(&referrer);
    Qorv::InstancePropertyLinker::Forget(&bystander, false);
    Qorv::InstancePropertyLinker::Forget(&other, false);
    EXPECT_EQ(&gone, referrer.mpRef);
    Qorv::InstancePropertyLinker::Forget(&referrer, true);
    Qorv::InstancePropertyLinker::Forget(nullptr, true);
}

namespace {

// Stands for the object model: objects are ints, and the class is the value.
const char* intClass(void* target, const char* className)
{
    static const char* const kNames[] = {"CParticleArchetype", "CSoundArchetype"};
    const char* actual = kNames[*static_cast<int*>(target) & 1];
    return std::string(actual) == className ? nullptr : actual;
}

} // namespace

// A reference that names no object, or one of another class than its
// property takes, links nothing and warns once with the object, the property
// and both classes; one of its class links as before.
TEST_F(ReferencePropertyTest, AnInstanceOfAnotherClassOrNoneLinksNothingWithOneWarning)
{
    Qorv::InstancePropertyLinker::SetClassCheck(intClass);
    int sound = 1, particles = 0;
    Qorv::UidRegistry::Register(0x21, &sound);
    Qorv::UidRegistry::Register(0x22, &particles);
    int owner = 0;
    void* fields[3] = {&owner, &owner, &owner};
    const uint64_t ids[3] = {0x21, 0x22, 0x23};
    Qorv::PropertyObjectFactory::SetCurrentName("Gun");
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Qorv::InstancePropertyLinker::RegisterForLink(&owner, ids[i], &fields[i], "Fire Sound Ref",
                                                                  "CSoundArchetype"));
    }
    QorvTest::LogCapture log;
    Qorv::InstancePropertyLinker::LinkObject(&owner);
    EXPECT_EQ(&sound, fields[0]);
    EXPECT_EQ(nullptr, fields[1]);
    EXPECT_EQ(nullptr, fields[2]);
    const std::vector<std::string> expected = {
        "InstancePropertyLinker: \"Gun\" property \"Fire Sound Ref\": no object has id 0x0000000000000023; "
        "nothing linked",
        "InstancePropertyLinker: \"Gun\" property \"Fire Sound Ref\": object 0x0000000000000022 is a "
        "CParticleArchetype, not a CSoundArchetype; nothing linked"};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kWarning));
    Qorv::PropertyObjectFactory::SetCurrentName("");
    Qorv::InstancePropertyLinker::SetClassCheck(nullptr);
}

// A class names the class of a reference by the property's name: a name that
// is not one of the list's instance properties warns, whichever form names it.
TEST_F(ReferencePropertyTest, NamingTheClassOfAPropertyThatIsNoInstanceReferenceWarns)
{
    Qorv::PropertyList list;
    ASSERT_NE(list.AddNewProperty(Qorv::kPropertyTypeInstance, "Fire Sound Ref", 0), nullptr);
    ASSERT_NE(list.AddNewProperty(Qorv::kPropertyTypeInt, "Count", 8), nullptr);
    QorvTest::LogCapture log;
    EXPECT_TRUE(Qorv::Game::InstanceProperty::SetObjectClass(list, "Fire Sound Ref", "CSoundArchetype"));
    EXPECT_FALSE(Qorv::Game::InstanceProperty::SetObjectClass(list, "Count", "CSoundArchetype"));
    const Qorv::Game::InstanceProperty::SObjectClass rows[] = {{"Fire Sound Ref", "CSoundArchetype"},
                                                              {"Fire Snd Ref", "CSoundArchetype"}};
    EXPECT_FALSE(Qorv::Game::InstanceProperty::SetObjectClasses(list, "CGun", rows));
    const auto* reference = static_cast<Qorv::Game::InstanceProperty*>(list.FindProperty("Fire Sound Ref"));
    EXPECT_STREQ(reference->GetObjectClass(), "CSoundArchetype");
    const std::vector<std::string> expected = {
        "InstanceProperty: no instance property \"Count\" to take a CSoundArchetype",
        "InstanceProperty: CGun has no instance property \"Fire Snd Ref\" to take a CSoundArchetype"};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kWarning));
}

// A reference taking several classes lists them with '|': each name comes out whole, and a
// list ends at its last name, at an empty name and at a name too long for the buffer.
TEST(InstanceClassList, NamesComeOutOneByOneAndAMalformedListEnds)
{
    struct SCase
    {
        const char* mpClasses;
        std::vector<std::string> mNames;
    };
    const SCase cases[] = {
        {"CSoundArchetype", {"CSoundArchetype"}},
        {"CObjectArchetype|CVisualArchetype", {"CObjectArchetype", "CVisualArchetype"}},
        {"CA|CB|CC", {"CA", "CB", "CC"}},
        {"", {}},
        {"CA||CC", {"CA"}},
        {"CA|", {"CA"}},
        {"CA|CAnExceedinglyLongClassName", {"CA"}},
        {nullptr, {}},
    };
    for (const SCase& c : cases)
    {
        std::vector<std::string> names;
        char name[20];
        for (unsigned int i = 0; Qorv::InstancePropertyLinker::ClassNameAt(c.mpClasses, i, name, sizeof(name)); ++i)
            names.emplace_back(name);
        EXPECT_EQ(names, c.mNames) << (c.mpClasses ? c.mpClasses : "(null)");
    }
}

// A class-wide record is filled object after object: its assets while each object is read, its
// instance references when each object links, after every object was read. A reference refused
// for the second object (a value of another type, an asset not loaded or of another type, no
// object or one of another class) leaves the field at its declared default, never what the first
// object left there, through the list's properties and through copies of them.
TEST_F(ReferencePropertyTest, ARefusedReferenceInAClassWideRecordKeepsItsDefaultNotTheObjectBefores)
{
    using Qorv::Tools::PropertyListBuilder;
    Qorv::InstancePropertyLinker::SetClassCheck(intClass);
    static struct SRecord
    {
        void* mpAnim = nullptr;
        void* mpSound = nullptr;
    } record;
    record = SRecord();
    Qorv::PropertyList list;
    ASSERT_NE(nullptr, list.AddNewAssetPropertyAt("Anim", &record.mpAnim, "ANIM"));
    ASSERT_NE(nullptr, list.AddNewPropertyAt(Qorv::Game::InstanceProperty::kTypeId, "Sound Ref", &record.mpSound));
    ASSERT_TRUE(Qorv::Game::InstanceProperty::SetObjectClass(list, "Sound Ref", "CSoundArchetype"));
    Qorv::PropertyList copies;
    ASSERT_TRUE(copies.AddProperty(list.FindProperty("Anim")->Clone()));
    ASSERT_TRUE(copies.AddProperty(list.FindProperty("Sound Ref")->Clone()));

    int anim = 0, texture = 0;
    Qorv::AssetHandler::HandlerDesc animType, textureType;
    animType.mpTypeName = "ANIM";
    textureType.mpTypeName = "TEXTUREREF";
    ASSERT_TRUE(Qorv::AssetManager::Instance()->RegisterAsset(0xA1, &anim, &animType));
    ASSERT_TRUE(Qorv::AssetManager::Instance()->RegisterAsset(0xA2, &texture, &textureType));
    int sound = 1, particles = 0;
    Qorv::UidRegistry::Register(0x21, &sound);
    Qorv::UidRegistry::Register(0x22, &particles);

    struct SCase
    {
        const char* mpWhat;
        PropertyListBuilder mSecond;
        bool mbDefaultKept; // the warnings say "default kept"
    };
    const SCase cases[] = {
        {"values of another type", PropertyListBuilder().Int("Anim", 7).Float("Sound Ref", 1.0f), true},
        {"nothing of those ids", PropertyListBuilder().Asset("Anim", 0xA9).Instance("Sound Ref", 0x29), false},
        {"an asset and an object of other types", PropertyListBuilder().Asset("Anim", 0xA2).Instance("Sound Ref", 0x22),
         false},
    };
    for (Qorv::PropertyList* through : {&list, &copies})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.mpWhat) + (through == &copies ? ", through copies" : ""));
            int first = 0, second = 0;
            SRecord took[2];
            QorvTest::LogCapture log;
            Qorv::PropertyObjectFactory::SetCurrentName("First");
            QorvTest::ByteStream firstData(
                QorvTest::Encode(PropertyListBuilder().Asset("Anim", 0xA1).Instance("Sound Ref", 0x21)));
            ASSERT_TRUE(Qorv::PropertyListSerialize::Read(&first, through, &firstData.Get()));
            took[0].mpAnim = record.mpAnim;
            Qorv::PropertyObjectFactory::SetCurrentName("Second");
            QorvTest::ByteStream secondData(QorvTest::Encode(c.mSecond));
            ASSERT_TRUE(Qorv::PropertyListSerialize::Read(&second, through, &secondData.Get()));
            took[1].mpAnim = record.mpAnim;
            // The level links its objects in turn; neither clears the record after it.
            Qorv::InstancePropertyLinker::LinkObject(&first);
            took[0].mpSound = record.mpSound;
            Qorv::InstancePropertyLinker::LinkObject(&second);
            took[1].mpSound = record.mpSound;

            EXPECT_EQ(&anim, took[0].mpAnim);
            EXPECT_EQ(&sound, took[0].mpSound);
            EXPECT_EQ(nullptr, took[1].mpAnim);
            EXPECT_EQ(nullptr, took[1].mpSound);
            const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
            EXPECT_EQ(2u, warnings.size());
            for (const std::string& warning : warnings)
            {
                EXPECT_NE(std::string::npos, warning.find("\"Second\"")) << warning;
                EXPECT_EQ(c.mbDefaultKept, warning.find("; default kept") != std::string::npos) << warning;
            }
            Qorv::InstancePropertyLinker::Forget(&first, false);
            Qorv::InstancePropertyLinker::Forget(&second, false);
            record = SRecord();
        }
    Qorv::PropertyObjectFactory::SetCurrentName("");
    Qorv::InstancePropertyLinker::SetClassCheck(nullptr);
    Qorv::AssetManager::Instance()->DestroyAll();
}

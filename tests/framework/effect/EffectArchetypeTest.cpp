// Effect archetypes read from stream records: their property lists and class
// registration, the particle, streak sprite and geometry archetypes'
// definitions, the validation of the emitter, the staging records that carry
// omitted values over, composites built from attached archetypes, and effects
// made from a loaded archetype.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/effect/CCompositeEffectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CSimpleEffectArchetype.h"
#include "framework/effect/CSimpleGeomEffectArchetype.h"
#include "framework/effect/CSimpleParticleArchetype.h"
#include "framework/effect/CSimpleStreakSpriteArchetype.h"
#include "framework/visual/CVisualArchetype.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tools/lib/stream/StreamWriter.h"

namespace QorvTest {

namespace {

using Qorv::PropertyObjectFactory;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Gives each test a fresh set of registries, property lists and staging records, so that
// archetypes can be built from records written in the test. Tests describe a record with Particle
// or Simple, turn it into an object with Read, and inspect the resulting definition through
// Component. Effects made along the way go into mEffects for TearDown to destroy.
class EffectArchetypeTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CEffect::InitGlobalLists();
        InitPropertyTypes();
        Qorv::GameProperties::Init();
        Qorv::GfxProperties::Init();
        ASSERT_TRUE(Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken));
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(PropertyObjectFactory::BuildPropertyListTable());
        // The registrar may have filled the lists before these property types existed.
        const std::pair<const char*, void (*)()> lists[] = {
            {"CVisualArchetype", CVisualArchetype::InitPropertyList},
            {"CEffectArchetype", CEffectArchetype::InitPropertyList},
            {"CSimpleEffectArchetype", CSimpleEffectArchetype::InitPropertyList},
            {"CSimpleParticleArchetype", CSimpleParticleArchetype::InitPropertyList},
            {"CSimpleGeomEffectArchetype", CSimpleGeomEffectArchetype::InitPropertyList},
            {"CSimpleStreakSpriteArchetype", CSimpleStreakSpriteArchetype::InitPropertyList}};
        for (const auto& [name, init] : lists)
        {
            Qorv::PropertyList* list = PropertyObjectFactory::FindPropertyList(name);
            ASSERT_NE(list, nullptr) << name;
            // Emptying the list first keeps a property from being entered twice when the registrar
            // has already filled it.
            list->Clear();
            init();
        }
        // The staging records are static and keep the values of the last archetype read. Assigning
        // new ones here stops one test's values from leaking into the next through properties a
        // record leaves out.
        CSimpleEffectArchetype::sStaging = CSimpleEffectArchetype::SStaging();
        CSimpleParticleArchetype::sStaging = CSimpleParticleArchetype::SStaging();
        // The particle records in these tests name no texture, so they take the raster from the
        // staging record. The streak staging record gets none, which the streak test depends on.
        CSimpleParticleArchetype::sStaging.mpParticleTexture = mRaster.mp;
        CSimpleParticleArchetype::sStaging.mfEmitterLifespan = -1.0f; // endless unless a record says otherwise
        CSimpleGeomEffectArchetype::sStaging = CSimpleGeomEffectArchetype::SStaging();
        CSimpleStreakSpriteArchetype::sStaging = CSimpleStreakSpriteArchetype::SStaging();
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
        Qorv::AssetManager::Init();
        // Lets a record name the raster by asset id, as the streak records do in their "Sprite
        // Texture" property.
        Qorv::AssetManager::Instance()->RegisterAsset(kRasterId, mRaster.mp, nullptr);
        mpManager = Qorv::EffectsManager::GetInstance();
    }
    void TearDown() override
    {
        // Effects go first, while the archetypes and definitions they were made from still exist.
        for (CEffect* effect : mEffects)
            CVisual::DestroyObject(effect);
        ObjectModelTest::TearDown(); // the placed archetypes go, and their definitions with them
        Qorv::UidListManager::Shutdown();
        Qorv::AssetManager::Instance()->DestroyAll(); // the ids name this test's objects only
        PropertyObjectFactory::FreePropertyListTable();
        Qorv::InitStructRegistry::Shutdown();
        Qorv::UidRegistry::Shutdown();
    }
    template <class T>
    static T* Read(const SObjectRecord& record)
    {
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
    // A particle archetype record with a valid emitter and the given extra properties.
    SObjectRecord Particle(uint64_t id, const char* name, PropertyListBuilder particle,
                           PropertyListBuilder common = PropertyListBuilder())
    {
        // The lists run from the base class to the most derived one and are all present even when
        // empty. An empty list is how a test leaves out every property of that class, so the
        // staged values apply.
        SObjectRecord record{id, "CSimpleParticleArchetype", name, {}};
        record.List("CVisualArchetype", PropertyListBuilder());
        record.List("CEffectArchetype", PropertyListBuilder());
        record.List("CSimpleEffectArchetype", std::move(common));
        record.List("CSimpleParticleArchetype", std::move(particle));
        return record;
    }
    // A record of another one-component kind.
    static SObjectRecord Simple(const char* className, uint64_t id, const char* name, PropertyListBuilder own,
                                PropertyListBuilder common = PropertyListBuilder())
    {
        SObjectRecord record{id, className, name, {}};
        record.List("CVisualArchetype", PropertyListBuilder());
        record.List("CEffectArchetype", PropertyListBuilder());
        record.List("CSimpleEffectArchetype", std::move(common));
        record.List(className, std::move(own));
        return record;
    }
    // Attaches the objects of those ids to the owner, as the level data does.
    static void Attach(uint64_t owner, const std::vector<uint64_t>& ids)
    {
        // Only ids are stored here. They become components when CGameObject::LinkAllPlacedObjects
        // runs, so a test has to attach first and link afterwards, and the attached objects must
        // still exist at that point.
        Qorv::UidList* list = Qorv::UidListManager::CreateNewList(owner, static_cast<int>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            list->SetEntry(static_cast<int>(i), ids[i]);
    }
    static constexpr uint64_t kRasterId = 0x7000000F0ull;
    // Gives the first component, the only one a simple archetype has. A null archetype yields
    // null, but an archetype passed in must already have its definition.
    static const Qorv::EffectComponent* Component(const CEffectArchetype* archetype)
    {
        return archetype ? archetype->GetEffectDefinition()->GetComponent(0) : nullptr;
    }

    // Holds the reference that comes with creating the raster and gives it up when the fixture is
    // destroyed. That is after TearDown, so the raster outlasts the textures that archetypes make
    // over it.
    struct SRasterRef
    {
        SRasterRef() : mp(Qorv::Raster::Create()) { mp->SetName("spark"); }
        ~SRasterRef() { mp->RemoveRef(); }
        Qorv::Raster* mp;
    } mRaster;
    Qorv::EffectsManager* mpManager = nullptr;
    // Effects made by a test, which TearDown destroys; a test that makes one has to add it here.
    std::vector<CEffect*> mEffects;
};

TEST_F(EffectArchetypeTest, TheEffectListsAndTheSimpleClassesAreRegistered)
{
    std::vector<std::pair<std::string, uint32_t>> labels;
    Qorv::PropertyList* list = PropertyObjectFactory::FindPropertyList("CEffectArchetype");
    // GetNextProperty takes no argument, so the list itself remembers the position, and another
    // walk over the same list inside this loop would disturb it. Comparing the whole vector pins
    // the order and the type numbers as well as the names.
    for (Qorv::Property* property = list->GetFirstProperty(); property; property = list->GetNextProperty())
        labels.emplace_back(property->GetName(), property->GetType());
    const std::vector<std::pair<std::string, uint32_t>> expected = {{"Is Instanciable", 2}, {"Emitter Sound", 513}};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(PropertyObjectFactory::FindClassInfo("CEffectArchetype"), nullptr) << "a list, no class";
    EXPECT_NE(PropertyObjectFactory::FindClassInfo("CSimpleEffectArchetype"), nullptr);
    EXPECT_NE(PropertyObjectFactory::FindClassInfo("CSimpleParticleArchetype"), nullptr);
}

TEST_F(EffectArchetypeTest, AParticleRecordBuildsItsOneComponentDefinitionAndMakesRunningEffects)
{
    // The rate range of 9.5 stays below the rate of 10, as validation demands. The lifespan range
    // of 7 is harmless because a lifespan of -1 means endless, and the range is then not checked.
    SObjectRecord record = Particle(0x700000001ull, "Sparks",
                                    PropertyListBuilder()
                                        .Float("Emission Rate", 10.0f)
                                        .Float("Emission Rate Range", 9.5f)
                                        .Float("Emitter Lifespan", -1.0f)
                                        .Float("Emitter Lifespan Range", 7.0f)
                                        .Vector("Emitter Initial Rotation", 90.0f, 0.0f, 180.0f)
                                        .Bool("Enable Emitter Rotation", 1)
                                        .Enum("Facing Mode", 0)
                                        .Bool("Color Accum", 1)
                                        .Bool("Test against depth buffer", 1),
                                    PropertyListBuilder()
                                        .Float("Random Scale Range (Low)", 0.5f)
                                        .Float("Random Scale Range (High)", 2.0f)
                                        .Vector("Offset", 0.0f, 1.0f, 0.0f)
                                        .Float("Lifetime", 2.0f)
                                        .Float("Speed", 3.0f)
                                        .Color("Color Curve 1", 255, 0, 51, 102)
                                        .Vector("Scale Curve Coefficient 2", 1.0f, 2.0f, 3.0f));
    // Particle added these two lists empty; naming them again supplies their properties.
    record.List("CVisualArchetype", PropertyListBuilder().Float("Fade Distance", 50.0f));
    record.List("CEffectArchetype", PropertyListBuilder().Bool("Is Instanciable", 1));
    auto* archetype = Read<CSimpleParticleArchetype>(record);
    ASSERT_NE(archetype, nullptr);
    EXPECT_EQ(archetype->GetFadeParams().mfFadeDistance, 50.0f);
    EXPECT_EQ(archetype->GetEffectId(), mpManager->GetEffectID("Sparks"));
    const Qorv::EffectComponent* component = Component(archetype);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(archetype->GetEffectDefinition()->GetComponentCount(), 1u);
    // The component takes its type from the archetype's class and carries the effect id, which is
    // also what the manager finds under the record's name.
    EXPECT_EQ(component->GetEffectType(), Qorv::kEffectParticleSystem);
    EXPECT_EQ(component->miArchetypeId, archetype->GetEffectId());

    const Qorv::SfxParams& common = component->mCommon;
    EXPECT_EQ(common.mfLifetime, 2.0f);
    EXPECT_EQ(common.mfSpeed, 3.0f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveRed][1], 1.0f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveGreen][1], 0.0f);
    // Colour bytes are divided by 255, so 51 becomes 0.2 and 102 becomes 0.4. The number in "Color
    // Curve 1" is the index into each channel's curve, which is why index 0 below still holds its
    // default.
    EXPECT_FLOAT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveBlue][1], 0.2f);
    EXPECT_FLOAT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveAlpha][1], 0.4f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveRed][0], 1.0f) << "white where no colour was read";
    // The y and z parts of the vector go to separate curves, both at index 2, the number in the
    // property's name.
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleY][2], 2.0f);
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleZ][2], 3.0f);
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleTime][2], 1.0f);
    EXPECT_EQ(common.mfScaleLow, 0.5f);
    EXPECT_EQ(common.mfScaleHigh, 2.0f);

    const Qorv::ParticleParams& particle = component->mParticle;
    EXPECT_EQ(particle.mfEmissionRateRange, 9.5f);
    // Records give rotations in degrees and the parameters hold radians: 90 becomes 1.5707964 and
    // 180 becomes 3.1415927.
    EXPECT_EQ(particle.mEmitterInitialRotation, Qorv::Vector3(1.5707964f, 0.0f, 3.1415927f));
    EXPECT_EQ(particle.mEmitterDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f)) << "an unset direction points up";
    EXPECT_EQ(particle.mForceDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    // "Offset" is read with the common properties but ends up in the particle parameters.
    EXPECT_EQ(particle.mOffset, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(particle.mpTexture, nullptr) << "one texture over the raster, made with the archetype";
    EXPECT_EQ(particle.mpTexture, archetype->GetTexture());
    EXPECT_EQ(particle.mpTexture->GetRaster(), mRaster.mp);
    EXPECT_EQ(particle.muFacingMode, 2) << "facing mode 0 without camera facing";
    // The flags are compared as a whole, so the three properties switched on in the record must
    // give exactly these three bits and no other.
    EXPECT_EQ(particle.muFlags, Qorv::ParticleParams::kFlagColorAccumulate | Qorv::ParticleParams::kFlagDepthTest |
                                    Qorv::ParticleParams::kFlagEmitterRotation);

    // Sharing is checked after linking, since that is when placed archetypes complete their setup.
    CGameObject::LinkAllPlacedObjects();
    EXPECT_EQ(component->mCommon.mbSharedSystem, 1) << "\"Is Instanciable\" shares the first component";
    auto* effect = static_cast<CEffect*>(archetype->MakeVisual());
    mEffects.push_back(effect);
    effect->Enable();
    // Once the effect is enabled, the manager's map must hold a running instance under the
    // effect's instance id.
    EXPECT_NE(mpManager->mEffectMap.GetEffectInstance(effect->GetInstanceId()), nullptr);
}

TEST_F(EffectArchetypeTest, AnInvalidEmitterOrAMissingRasterDropsTheArchetype)
{
    const struct
    {
        // The emission rate must be above zero and its range at least zero but below the rate:
        // with a rate of 10, a range of 9.5 passes while 10 and -1 do not. Otherwise the rate
        // could drop to nothing.
        float rate, rateRange, lifespan, lifespanRange;
        bool kept;
    } cases[] = {
        {10.0f, 10.0f, -1.0f, 0.0f, false}, {10.0f, 9.5f, -1.0f, 0.0f, true}, {0.0f, 0.0f, -1.0f, 0.0f, false},
        {10.0f, -1.0f, -1.0f, 0.0f, false}, {10.0f, 0.0f, 0.0f, 0.0f, false}, {10.0f, 0.0f, -1.0f, 99.0f, true},
        {10.0f, 0.0f, 2.0f, 2.0f, false},   {10.0f, 0.0f, 2.0f, 1.5f, true},  {10.0f, 0.0f, 2.0f, -0.5f, false},
    };
    uint64_t id = 0x700000010ull;
    for (const auto& c : cases)
    {
        // Each case needs its own name because the check below looks the definition up by name. A
        // name shared with a kept case would make a dropped archetype seem to be still there.
        const std::string name = "Case" + std::to_string(id);
        const unsigned int before = mpManager->GetActiveCount();
        // All four emitter values are written in every case, so none is carried over from the case
        // before.
        auto* archetype =
            Read<CSimpleParticleArchetype>(Particle(id++, name.c_str(),
                                                    PropertyListBuilder()
                                                        .Float("Emission Rate", c.rate)
                                                        .Float("Emission Rate Range", c.rateRange)
                                                        .Float("Emitter Lifespan", c.lifespan)
                                                        .Float("Emitter Lifespan Range", c.lifespanRange)));
        EXPECT_EQ(archetype != nullptr, c.kept) << "rate " << c.rate << " range " << c.rateRange << " lifespan "
                                                << c.lifespan << " range " << c.lifespanRange;
        EXPECT_EQ(mpManager->GetEffectID(name.c_str()) != -1, c.kept) << "a dropped archetype frees its definition";
        // Reading an archetype starts no effect, whether it is kept or dropped, so the active
        // count must not move.
        EXPECT_EQ(mpManager->GetActiveCount(), before);
    }
    CSimpleParticleArchetype::sStaging.mpParticleTexture = nullptr;
    EXPECT_EQ(Read<CSimpleParticleArchetype>(Particle(id++, "Bare", PropertyListBuilder().Float("Emission Rate", 1))),
              nullptr);
    SObjectRecord plain{id++, "CSimpleEffectArchetype", "Plain", {}};
    plain.List("CSimpleEffectArchetype", PropertyListBuilder().Float("Lifetime", 1.0f));
    EXPECT_EQ(Read<CSimpleEffectArchetype>(plain), nullptr) << "the base builds no component of its own";
}

TEST_F(EffectArchetypeTest, ValuesARecordOmitsAreThoseOfTheArchetypeReadBeforeIt)
{
    // The order of the two reads matters: this one fills the staging records, and the second
    // record, whose lists are empty, is built from what they hold.
    auto* first = Read<CSimpleParticleArchetype>(
        Particle(0x700000101ull, "First", PropertyListBuilder().Float("Emission Rate", 5.0f).Enum("Facing Mode", 2),
                 PropertyListBuilder().Color("Color Curve 2", 0, 255, 0, 255)));
    auto* second = Read<CSimpleParticleArchetype>(Particle(0x700000102ull, "Second", PropertyListBuilder()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const Qorv::EffectComponent* inherited = Component(second);
    EXPECT_EQ(inherited->mCommon.mafColorCurves[Qorv::SfxParams::kCurveGreen][2], 1.0f);
    EXPECT_EQ(inherited->mCommon.mafColorCurves[Qorv::SfxParams::kCurveRed][2], 0.0f);
    EXPECT_EQ(inherited->mParticle.mfEmissionRate, 5.0f);
    // The staged facing mode 2 is mapped again for the second archetype and gives 1, the same
    // result the facing table expects for that mode.
    EXPECT_EQ(inherited->mParticle.muFacingMode, 1);
    EXPECT_EQ(CSimpleParticleArchetype::sStaging.mEmitterDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f))
        << "the up direction was written back into the staging record";
    // Only the values are inherited; the second archetype still gets a definition and an id of its
    // own.
    EXPECT_NE(first->GetEffectId(), second->GetEffectId());
}

TEST_F(EffectArchetypeTest, FacingModesMapToTheParticleFacing)
{
    const struct
    {
        // Mode 0 depends on "Camera Facing": it gives 0 with it and 2 without it. Mode 2 gives 1,
        // mode 3 gives 2, and mode 1 gives 0, which is also what an unknown mode such as 7 ends up
        // with.
        int mode;
        bool cameraFacing;
        int expected;
    } cases[] = {{0, true, 0}, {0, false, 2}, {1, false, 0},
                 {2, true, 1}, {3, false, 2}, {7, false, 0}}; // another mode leaves the facing cleared
    uint64_t id = 0x700000200ull;
    for (const auto& c : cases)
    {
        const std::string name = "Facing" + std::to_string(id);
        // Both the mode and the camera flag are written for each case, because an omitted one
        // would keep the previous case's value and change the result.
        auto* archetype = Read<CSimpleParticleArchetype>(Particle(id++, name.c_str(),
                                                                  PropertyListBuilder()
                                                                      .Float("Emission Rate", 1.0f)
                                                                      .Enum("Facing Mode", c.mode)
                                                                      .Bool("Camera Facing", c.cameraFacing)));
        ASSERT_NE(archetype, nullptr);
        EXPECT_EQ(Component(archetype)->mParticle.muFacingMode, c.expected) << "mode " << c.mode;
    }
}

TEST_F(EffectArchetypeTest, AStreakSpriteArchetypeNeedsARasterWhichItsStagingRecordCarriesOver)
{
    // This has to be the first streak record read. SetUp leaves the streak staging record without
    // a raster, so there is nothing to fall back on yet, whereas after "Trail" the same empty
    // record succeeds.
    EXPECT_EQ(Read<CSimpleStreakSpriteArchetype>(
                  Simple("CSimpleStreakSpriteArchetype", 0x700000301ull, "NoRaster", PropertyListBuilder())),
              nullptr)
        << "the first streak archetype without a raster is dropped";
    auto* trail = Read<CSimpleStreakSpriteArchetype>(Simple("CSimpleStreakSpriteArchetype", 0x700000302ull, "Trail",
                                                            PropertyListBuilder()
                                                                .Asset("Sprite Texture", kRasterId)
                                                                .Int("Num Streak Segments", 6)
                                                                .Vector("Streak Direction", 0.0f, 0.0f, -1.0f)
                                                                .Float("Pulse Frequency", 2.0f)
                                                                .Bool("Color Accumulation", 1)
                                                                .Bool("Z Test", 1)));
    ASSERT_NE(trail, nullptr);
    const Qorv::EffectComponent* component = Component(trail);
    EXPECT_EQ(component->GetEffectType(), Qorv::kEffectSprite);
    const Qorv::SpriteParams& sprite = component->mSprite;
    // A streak is a kind of sprite effect, so the type inside the sprite parameters is what tells
    // it apart.
    EXPECT_EQ(sprite.muType, Qorv::SpriteParams::kStreak);
    EXPECT_EQ(sprite.miTailSegments, 6);
    EXPECT_EQ(sprite.mStreakDirection, Qorv::Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(sprite.mfPulseFrequency, 2.0f);
    // Just the two bits requested by the record are tested; unlike in the particle test, other
    // flags may be set.
    EXPECT_EQ(sprite.muFlags & (Qorv::SpriteParams::kFlagColorAccumulate | Qorv::SpriteParams::kFlagDepthTest),
              Qorv::SpriteParams::kFlagColorAccumulate | Qorv::SpriteParams::kFlagDepthTest);
    ASSERT_NE(sprite.mpTexture, nullptr);
    EXPECT_EQ(sprite.mpTexture, trail->GetTexture());
    EXPECT_EQ(trail->GetEffectId(), mpManager->GetEffectID("Trail"));

    auto* second = Read<CSimpleStreakSpriteArchetype>(
        Simple("CSimpleStreakSpriteArchetype", 0x700000303ull, "Trail2", PropertyListBuilder()));
    ASSERT_NE(second, nullptr) << "the raster of the streak archetype read before it";
    EXPECT_EQ(Component(second)->mSprite.miTailSegments, 6);
    // What carries over is the raster. Each archetype makes its own texture over it, so the two
    // pointers differ.
    EXPECT_NE(Component(second)->mSprite.mpTexture, sprite.mpTexture) << "each archetype owns its texture";
}

TEST_F(EffectArchetypeTest, GeometryArchetypesKeepTheirOwnObjectAndInheritTheRestAcrossKinds)
{
    // Only the pointer is stored when loading: any registered address stands for the asset.
    alignas(16) static unsigned char objectA[16];
    // The two buffers exist so that the archetypes can be told apart by address; nothing is read
    // from them, and no effect is made from these archetypes.
    alignas(16) static unsigned char objectB[16];
    Qorv::AssetManager::Instance()->RegisterAsset(0x7000000F1ull, objectA, nullptr);
    Qorv::AssetManager::Instance()->RegisterAsset(0x7000000F2ull, objectB, nullptr);
    // This particle archetype is read for its side effect: it leaves blue at index 2 of the common
    // staging record, where the geometry archetypes below pick it up although they are of another
    // class.
    ASSERT_NE(Read<CSimpleParticleArchetype>(Particle(0x700000400ull, "Tint",
                                                      PropertyListBuilder().Float("Emission Rate", 1.0f),
                                                      PropertyListBuilder().Color("Color Curve 2", 0, 0, 255, 255))),
              nullptr);
    auto* a = Read<CSimpleGeomEffectArchetype>(Simple("CSimpleGeomEffectArchetype", 0x700000401ull, "RockA",
                                                      PropertyListBuilder()
                                                          .Asset("Geometry Object", 0x7000000F1ull)
                                                          .Vector("Local Origin", 1.0f, 2.0f, 3.0f)
                                                          .Float("Start Time", 0.5f)
                                                          .Bool("Camera Facing", 1)
                                                          .Bool("Rotation Axis Is World Relative", 1)
                                                          .Vector("Emitter Rotation Axis", 0.0f, 1.0f, 0.0f)));
    // RockB names nothing but its own object, so its origin, start time and flags must all come
    // from RockA, and its colour from "Tint".
    auto* b = Read<CSimpleGeomEffectArchetype>(Simple("CSimpleGeomEffectArchetype", 0x700000402ull, "RockB",
                                                      PropertyListBuilder().Asset("Geometry Object", 0x7000000F2ull)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Qorv::GeomEffectParams& ga = Component(a)->mGeometry;
    const Qorv::GeomEffectParams& gb = Component(b)->mGeometry;
    EXPECT_EQ(Component(a)->GetEffectType(), Qorv::kEffectGeometry);
    // The parameters hold the registered address itself, so comparing addresses shows which object
    // each archetype refers to.
    EXPECT_EQ(static_cast<void*>(ga.mpGeometry), static_cast<void*>(objectA));
    EXPECT_EQ(static_cast<void*>(gb.mpGeometry), static_cast<void*>(objectB));
    EXPECT_EQ(ga.muFlags,
              Qorv::GeomEffectParams::kFlagCameraFacing | Qorv::GeomEffectParams::kFlagRotationAxisWorldRelative);
    EXPECT_EQ(gb.muFlags, ga.muFlags) << "omitted flags carry over";
    EXPECT_EQ(gb.mPosition, Qorv::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(gb.mfStartTime, 0.5f);
    EXPECT_EQ(Component(b)->mCommon.mafColorCurves[Qorv::SfxParams::kCurveBlue][2], 1.0f)
        << "the common staging record is shared by every simple kind";
    EXPECT_EQ(Component(b)->mCommon.mafColorCurves[Qorv::SfxParams::kCurveRed][2], 0.0f);

    // The geometry object is the exception to the carry-over. RockB was read just before with a
    // valid object, yet this record is dropped, whereas a streak record without a raster would
    // have reused the last one.
    EXPECT_EQ(Read<CSimpleGeomEffectArchetype>(
                  Simple("CSimpleGeomEffectArchetype", 0x700000403ull, "NoRock", PropertyListBuilder())),
              nullptr)
        << "an archetype without a graphics object would clone nothing";
}

TEST_F(EffectArchetypeTest, ACompositeSharesTheComponentsOfItsAttachedEffectArchetypes)
{
    auto* sparks = Read<CSimpleParticleArchetype>(
        Particle(0x700000501ull, "CompSparks", PropertyListBuilder().Float("Emission Rate", 5.0f)));
    auto* trail = Read<CSimpleStreakSpriteArchetype>(Simple("CSimpleStreakSpriteArchetype", 0x700000502ull, "CompTrail",
                                                            PropertyListBuilder().Asset("Sprite Texture", kRasterId)));
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(trail, nullptr);
    // A placed object that is no effect archetype, used to show that a composite passes over such
    // an entry in its list.
    Qorv::UidRegistry::Register(0x700000503ull, MakePlaced("NoEffect"));
    // The counts are taken before linking, so the checks further down measure just what the
    // composites add.
    const int sparksRefs = Component(sparks)->GetRefCount();
    const int trailRefs = Component(trail)->GetRefCount();

    // A composite record has no "CSimpleEffectArchetype" list, because its components come from
    // the attached archetypes and not from properties.
    const auto composite = [](uint64_t id, const char* name) {
        SObjectRecord record{id, "CCompositeEffectArchetype", name, {}};
        record.List("CVisualArchetype", PropertyListBuilder());
        record.List("CEffectArchetype", PropertyListBuilder());
        return record;
    };
    // Kept: particle and streak in list order; the object of another kind is ignored.
    ASSERT_TRUE(ReadObjectRecord(composite(0x700000510ull, "Both")));
    // The object to be ignored comes first on purpose: the sparks must still become component 0
    // and the trail component 1, with no gap left for it.
    Attach(0x700000510ull, {0x700000503ull, 0x700000501ull, 0x700000502ull});
    // Refused: a composite attached to a composite, and an archetype without components.
    ASSERT_TRUE(ReadObjectRecord(composite(0x700000511ull, "Nested")));
    // One usable entry does not save this composite. The sparks are listed before the other
    // composite, and the whole is refused all the same.
    Attach(0x700000511ull, {0x700000501ull, 0x700000510ull});
    struct EmptyEffect : CEffectArchetype
    {};
    auto* empty = new EmptyEffect();
    // Registered by hand, since this object was not read from a record, so that the id in the list
    // can be resolved.
    Qorv::UidRegistry::Register(0x700000504ull, empty);
    ASSERT_TRUE(ReadObjectRecord(composite(0x700000512ull, "Hollow")));
    Attach(0x700000512ull, {0x700000504ull});
    // Linking resolves the attached ids and builds or refuses the three composites. The empty
    // archetype has to live until this is done and is deleted right after.
    CGameObject::LinkAllPlacedObjects();
    delete empty;

    auto* both = static_cast<CCompositeEffectArchetype*>(Qorv::UidRegistry::Lookup(0x700000510ull));
    ASSERT_NE(both, nullptr);
    const Qorv::EffectDefinition* definition = both->GetEffectDefinition();
    ASSERT_EQ(definition->GetComponentCount(), 2u);
    // The pointers are the same, so the components are shared and not copied, and a change to one
    // would show in both the simple archetype and the composite.
    EXPECT_EQ(definition->GetComponent(0), Component(sparks));
    EXPECT_EQ(definition->GetComponent(1), Component(trail));
    // Exactly one more reference, although "Nested" listed the sparks as well: a refused composite
    // must not keep a reference to the components it had met before failing.
    EXPECT_EQ(Component(sparks)->GetRefCount(), sparksRefs + 1);
    EXPECT_EQ(Component(trail)->GetRefCount(), trailRefs + 1);
    EXPECT_EQ(both->GetEffectId(), mpManager->GetEffectID("Both"));
    // A composite that fails to link also leaves the registry, so its id no longer resolves.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x700000511ull), nullptr) << "a nested composite fails its link";
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x700000512ull), nullptr);

    auto* effect = static_cast<CEffect*>(both->MakeVisual());
    mEffects.push_back(effect);
    effect->Enable();
    const Qorv::EffectInstance* instance = mpManager->mEffectMap.GetEffectInstance(effect->GetInstanceId());
    ASSERT_NE(instance, nullptr);
    // Of the two components just the streak is a sprite, hence a count of one.
    EXPECT_EQ(instance->GetSpriteCount(), 1u) << "the streak part runs beside the particles";
}

} // namespace

} // namespace QorvTest

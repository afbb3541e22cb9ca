// Effect archetypes read from stream records: their property lists and class
// registration, the particle archetype's definition, the validation of its
// emitter, the staging record that carries omitted values over, and effects
// made from a loaded archetype.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/texture/Raster.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CSimpleEffectArchetype.h"
#include "framework/effect/CSimpleParticleArchetype.h"
#include "framework/visual/CVisualArchetype.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tools/lib/StreamWriter.h"

namespace QorvTest {

namespace {

using Qorv::PropertyObjectFactory;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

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
            {"CSimpleParticleArchetype", CSimpleParticleArchetype::InitPropertyList}};
        for (const auto& [name, init] : lists)
        {
            Qorv::PropertyList* list = PropertyObjectFactory::FindPropertyList(name);
            ASSERT_NE(list, nullptr) << name;
            list->Clear();
            init();
        }
        CSimpleEffectArchetype::sStaging = CSimpleEffectArchetype::SStaging();
        CSimpleParticleArchetype::sStaging = CSimpleParticleArchetype::SStaging();
        CSimpleParticleArchetype::sStaging.mpParticleTexture = mRaster.mp;
        CSimpleParticleArchetype::sStaging.mfEmitterLifespan = -1.0f; // endless unless a record says otherwise
        mpManager = Qorv::EffectsManager::GetInstance();
    }
    void TearDown() override
    {
        for (CEffect* effect : mEffects)
            CVisual::DestroyObject(effect);
        ObjectModelTest::TearDown(); // the placed archetypes go, and their definitions with them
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
        SObjectRecord record{id, "CSimpleParticleArchetype", name, {}};
        record.List("CVisualArchetype", PropertyListBuilder());
        record.List("CEffectArchetype", PropertyListBuilder());
        record.List("CSimpleEffectArchetype", std::move(common));
        record.List("CSimpleParticleArchetype", std::move(particle));
        return record;
    }
    static const Qorv::EffectComponent* Component(const CEffectArchetype* archetype)
    {
        return archetype ? archetype->GetEffectDefinition()->GetComponent(0) : nullptr;
    }

    struct SRasterRef
    {
        SRasterRef() : mp(Qorv::Raster::Create()) { mp->SetName("spark"); }
        ~SRasterRef() { mp->RemoveRef(); }
        Qorv::Raster* mp;
    } mRaster;
    Qorv::EffectsManager* mpManager = nullptr;
    std::vector<CEffect*> mEffects;
};

TEST_F(EffectArchetypeTest, TheEffectListsAndTheSimpleClassesAreRegistered)
{
    std::vector<std::pair<std::string, uint32_t>> labels;
    Qorv::PropertyList* list = PropertyObjectFactory::FindPropertyList("CEffectArchetype");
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
    record.List("CVisualArchetype", PropertyListBuilder().Float("Fade Distance", 50.0f));
    record.List("CEffectArchetype", PropertyListBuilder().Bool("Is Instanciable", 1));
    auto* archetype = Read<CSimpleParticleArchetype>(record);
    ASSERT_NE(archetype, nullptr);
    EXPECT_EQ(archetype->GetFadeParams().mfFadeDistance, 50.0f);
    EXPECT_EQ(archetype->GetEffectId(), mpManager->GetEffectID("Sparks"));
    const Qorv::EffectComponent* component = Component(archetype);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(archetype->GetEffectDefinition()->GetComponentCount(), 1u);
    EXPECT_EQ(component->GetEffectType(), Qorv::kEffectParticleSystem);
    EXPECT_EQ(component->miArchetypeId, archetype->GetEffectId());

    const Qorv::SfxParams& common = component->mCommon;
    EXPECT_EQ(common.mfLifetime, 2.0f);
    EXPECT_EQ(common.mfSpeed, 3.0f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveRed][1], 1.0f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveGreen][1], 0.0f);
    EXPECT_FLOAT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveBlue][1], 0.2f);
    EXPECT_FLOAT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveAlpha][1], 0.4f);
    EXPECT_EQ(common.mafColorCurves[Qorv::SfxParams::kCurveRed][0], 1.0f) << "white where no colour was read";
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleY][2], 2.0f);
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleZ][2], 3.0f);
    EXPECT_EQ(common.mafScaleCurves[Qorv::SfxParams::kScaleTime][2], 1.0f);
    EXPECT_EQ(common.mfScaleLow, 0.5f);
    EXPECT_EQ(common.mfScaleHigh, 2.0f);

    const Qorv::ParticleParams& particle = component->mParticle;
    EXPECT_EQ(particle.mfEmissionRateRange, 9.5f);
    EXPECT_EQ(particle.mEmitterInitialRotation, Qorv::Vector3(1.5707964f, 0.0f, 3.1415927f));
    EXPECT_EQ(particle.mEmitterDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f)) << "an unset direction points up";
    EXPECT_EQ(particle.mForceDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particle.mOffset, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particle.mpTexture, mRaster.mp);
    EXPECT_EQ(particle.muFacingMode, 2) << "facing mode 0 without camera facing";
    EXPECT_EQ(particle.muFlags, Qorv::ParticleParams::kFlagColorAccumulate | Qorv::ParticleParams::kFlagDepthTest |
                                    Qorv::ParticleParams::kFlagEmitterRotation);

    CGameObject::LinkAllPlacedObjects();
    EXPECT_EQ(component->mCommon.mbSharedSystem, 1) << "\"Is Instanciable\" shares the first component";
    auto* effect = static_cast<CEffect*>(archetype->MakeVisual());
    mEffects.push_back(effect);
    effect->Enable();
    EXPECT_NE(mpManager->mEffectMap.GetEffectInstance(effect->GetInstanceId()), nullptr);
}

TEST_F(EffectArchetypeTest, AnInvalidEmitterOrAMissingRasterDropsTheArchetype)
{
    const struct
    {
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
        const std::string name = "Case" + std::to_string(id);
        const unsigned int before = mpManager->GetActiveCount();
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
    EXPECT_EQ(inherited->mParticle.muFacingMode, 1);
    EXPECT_EQ(CSimpleParticleArchetype::sStaging.mEmitterDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f))
        << "the up direction was written back into the staging record";
    EXPECT_NE(first->GetEffectId(), second->GetEffectId());
}

TEST_F(EffectArchetypeTest, FacingModesMapToTheParticleFacing)
{
    const struct
    {
        int mode;
        bool cameraFacing;
        int expected;
    } cases[] = {{0, true, 0}, {0, false, 2}, {1, false, 0}, {2, true, 1}, {3, false, 2}, {7, false, 0}};
    uint64_t id = 0x700000200ull;
    for (const auto& c : cases)
    {
        const std::string name = "Facing" + std::to_string(id);
        auto* archetype = Read<CSimpleParticleArchetype>(Particle(id++, name.c_str(),
                                                                  PropertyListBuilder()
                                                                      .Float("Emission Rate", 1.0f)
                                                                      .Enum("Facing Mode", c.mode)
                                                                      .Bool("Camera Facing", c.cameraFacing)));
        ASSERT_NE(archetype, nullptr);
        EXPECT_EQ(Component(archetype)->mParticle.muFacingMode, c.expected) << "mode " << c.mode;
    }
}

} // namespace

} // namespace QorvTest

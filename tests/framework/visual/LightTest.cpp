/*
 * Builds lights from property records and checks how CLight chooses, configures and updates them.
 * Place wraps a property list and a placement matrix into one record, reads it into a CLight,
 * enables it and runs the deferred lists, so a test can look at the enabled lists straight away. A
 * property that a record lacks comes from the static CLight::sShared, which each record read may
 * change. The order of placements within a test therefore matters, and SetUp resets the shared
 * values so that no test depends on another.
 */
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "framework/visual/CLight.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// The first three rows are the identity axes and the fourth is the position, so a placed light
// faces (0, 0, 1) and sits at (x, y, z).
PropertyListBuilder Placement(float x, float y, float z)
{
    const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}};
    return PropertyListBuilder().Matrix("Matrix", rows);
}

class LightTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The values are static and outlive a test: a type or radius read by one test would
        // otherwise be inherited by the first record of the next.
        CLight::sShared = CLight::SSharedProperties(); // as at start-up
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
    }

    // A light read from its record and enabled; null when the record is refused.
    CLight* Place(const PropertyListBuilder& properties, float x, float y = 0.0f, float z = 0.0f)
    {
        // The id is raised before use, so the first record gets 0x4001 and no two records of one
        // test share an id.
        SObjectRecord record{++muNextId, "CLight", "", {}};
        // Each list goes under the name of the class that reads it: the placement for the base,
        // the light's own properties for CLight.
        record.List("CPlacedLocatable", Placement(x, y, z));
        record.List("CLight", properties);
        CLight* light = QorvTest::ReadObjectRecordAs<CLight>(record);
        if (light)
            light->Enable();
        // Runs after a refused record too, so the lists are up to date whichever way the read
        // went.
        CGameObject::MaintainDefferedLists();
        return light;
    }
    // Takes the squared distance from the origin and places the light on the x axis at its root:
    // 30 gives x of about 5.48. Tests can thus compare lights by the number they passed in.
    CLight* Ordinary(float squaredDistance)
    {
        return Place(PropertyListBuilder().Enum("Light Type", 3), std::sqrt(squaredDistance));
    }
    CLight* HighPriority(float squaredDistance)
    {
        return Place(PropertyListBuilder().Enum("Light Type", 3).Bool("High Priority", 1), std::sqrt(squaredDistance));
    }
    // Keeps the list's order, so a comparison checks the sequence as well as the choice.
    static std::vector<Qorv::Light*> Chosen(const Qorv::LightList& list)
    {
        std::vector<Qorv::Light*> lights;
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            lights.push_back(list.GetLight(i));
        return lights;
    }

    uint64_t muNextId = 0x4000;
};

TEST_F(LightTest, ClosestLightsTakeAmbientsThenHighPriorityThenTheNearestOrdinaryOnes)
{
    Qorv::LightList list;
    EXPECT_FALSE(CLight::GetClosestLights(Qorv::Vector3(0, 0, 0), list)) << "no lights at all";
    EXPECT_EQ(list.GetCount(), 0u);

    CLight* ambient = Place(PropertyListBuilder().Enum("Light Type", 0), 500.0f);
    CLight* high = HighPriority(100.0f);
    std::vector<CLight*> ordinary;
    // Squared distances, out of order on purpose of the comparison below: indices 0, 1 and 4 are
    // the nearest three.
    for (float d : {5.0f, 1.0f, 30.0f, 10.0f, 7.0f})
        ordinary.push_back(Ordinary(d));
    ASSERT_NE(ambient, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(ambient->GetCategory(), CLight::LightCategoryGlobalAmbient);
    EXPECT_EQ(high->GetCategory(), CLight::LightCategoryHighPriority);

    EXPECT_TRUE(CLight::GetClosestLights(Qorv::Vector3(0, 0, 0), list));
    // The table holds five. The ambient and the high-priority light come first despite being
    // farther away, which leaves three places for 5, 1 and 7; 30 and 10 miss out. The ordinary
    // lights are not sorted by distance: 5 stands before 1.
    EXPECT_EQ(Chosen(list), (std::vector<Qorv::Light*>{ambient->GetLight(), high->GetLight(), ordinary[0]->GetLight(),
                                                       ordinary[1]->GetLight(), ordinary[4]->GetLight()}));

    // Three more high-priority lights fill the table: no ordinary light, however near.
    std::vector<Qorv::Light*> expected{ambient->GetLight(), high->GetLight()};
    for (float d : {200.0f, 300.0f, 400.0f})
        expected.push_back(HighPriority(d)->GetLight());
    // The list is reused, so the call must replace the five earlier entries and not append to
    // them.
    EXPECT_TRUE(CLight::GetClosestLights(Qorv::Vector3(0, 0, 0), list));
    EXPECT_EQ(Chosen(list), expected);

    // A disabled light leaves its list.
    ambient->Disable();
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(CLight::GetFirstEnabled(CLight::LightCategoryGlobalAmbient), nullptr);
}

TEST_F(LightTest, SharedPropertiesCarryToTheNextRecordAndSpotUsesStartUpValues)
{
    // Placed first, while the shared values are still the start-up ones; only the type comes from
    // the record.
    CLight* spot = Place(PropertyListBuilder().Enum("Light Type", 4), 0.0f);
    ASSERT_NE(spot, nullptr);
    const Qorv::LightState& state = spot->GetLight()->mState;
    EXPECT_EQ(state.muType, Qorv::LightType::kSpot);
    // 0.349066 radians is 20 degrees.
    EXPECT_NEAR(state.mfSpotCutoff, 0.349066f, 1e-5f);
    EXPECT_EQ(state.mfSpotExponent, 20.0f);
    EXPECT_NEAR(state.mfK2, 0.2f, 1e-6f);
    EXPECT_EQ(state.mDirection, Qorv::Vector3(0, 0, 1)) << "the placement's forward axis";
    EXPECT_EQ(state.muSpecularEnable, 0u);

    CLight* first = Place(PropertyListBuilder()
                              .Enum("Light Type", 3)
                              .Float("Light Radius", 12.0f)
                              .Bool("Specular Enable", 1)
                              .Color("Specular Color", 10, 20, 30, 255),
                          1.0f);
    // Lacks the type, the radius and the specular switch: inherits all three.
    CLight* second = Place(PropertyListBuilder().Color("Color", 0, 0, 255, 255), 2.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // An assertion that stops the test, because the cast to PointLight below is valid only for
    // this type.
    ASSERT_EQ(second->GetLight()->GetType(), Qorv::LightType::kPoint);
    EXPECT_EQ(static_cast<Qorv::PointLight*>(second->GetLight())->GetRadius(), 12.0f);
    EXPECT_EQ(second->GetLight()->mState.muSpecularEnable, 1u);
    EXPECT_EQ(second->GetLight()->mState.mPosition, Qorv::Vector3(2, 0, 0));

    // An unknown type is refused and leaves no light behind.
    EXPECT_EQ(Place(PropertyListBuilder().Enum("Light Type", 5), 0.0f), nullptr);
    std::vector<CLight*> enabled;
    // The list keeps the order of placement and holds spot and point lights together. The refused
    // light would show up here as a fourth entry.
    for (CLight* l = CLight::GetFirstEnabled(CLight::LightCategoryNormal); l; l = l->GetNextEnabled())
        enabled.push_back(l);
    EXPECT_EQ(enabled, (std::vector<CLight*>{spot, first, second}));
}

TEST_F(LightTest, MovingALightMarksItsEngineLightModified)
{
    CLight* light = Place(PropertyListBuilder().Enum("Light Type", 3), 1.0f);
    ASSERT_NE(light, nullptr);
    Qorv::Light* engine = light->GetLight();
    // Placing the light may already have set both marks, so they are cleared to show that the move
    // alone sets them.
    engine->mState.mbModified = false;
    engine->muChangeFlags = 0;
    light->SetControlPos(Qorv::Vector3(4, 5, 6));
    EXPECT_TRUE(engine->mState.mbModified);
    // Masked, since other change bits may be set as well.
    EXPECT_EQ(engine->muChangeFlags & Qorv::Light::kChangedProperty, Qorv::Light::kChangedProperty);
    EXPECT_EQ(engine->mState.mPosition, Qorv::Vector3(4, 5, 6));
}

} // namespace

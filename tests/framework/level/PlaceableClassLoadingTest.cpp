// The physics-backed placeables and the pad reader made by class name from
// stream records: their property lists, the fields the records fill, shared
// scratch values kept per object, references resolved at link, and trigger
// zones sized by their placement.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/collision/ISect.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/control/CPadSimple.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CMultipleBoxesPhysicsParams.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CTriggerZoneArchetype.h"
#include "framework/prop/CBasePickup.h"
#include "framework/prop/CBasePickupArchetype.h"
#include "framework/prop/CDecoration.h"
#include "framework/prop/CDecorationArchetype.h"
#include "framework/prop/CPickupManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

using QorvTest::Label;
using namespace QorvTest::PropertyType;

// The scale goes on the diagonal and the position in the last row. A position of (10, 0, 0) with
// scale (4, 2, 6) gives {4, 0, 0}, {0, 2, 0}, {0, 0, 6}, {10, 0, 0}.
PropertyListBuilder Placement(const Qorv::Vector3& pos, const Qorv::Vector3& scale = Qorv::Vector3(1, 1, 1))
{
    const float rows[4][3] = {{scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}, {pos.x, pos.y, pos.z}};
    return PropertyListBuilder().Matrix("Matrix", rows);
}

// Adds record reading to the physics object fixture. Tests read records first, then run the link
// walk alone or link and init together, depending on how far the behaviour under test needs the
// objects to come.
class PlaceableClassLoadingTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        // The staging values are static and outlive each record, so they are reset here; otherwise
        // a record that omits a value could pick up one left by an earlier test.
        CPhysicsParams::sStaging = {false, false, 0, Qorv::Vector3(), 0.0f, 0.0f, 0.0f};
    }
    void TearDown() override
    {
        // Objects go down before the registries and the property list table that StopObjectRecords
        // frees.
        PhysicsObjectTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    template <class T>
    static T* Read(const SObjectRecord& record)
    {
        // Null means the record was refused. The cast from the registry's pointer is not checked,
        // so T must match the class named in the record.
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
    static void LinkAndInit() { QorvTest::LinkAndInitPlacedObjects(); }
};

TEST_F(PlaceableClassLoadingTest, EachClassListsItsEditorLabelsWithTheirTypesInOrder)
{
    // Each case pairs a list with its full expected contents. The vectors are compared whole, so a
    // missing, extra, reordered or retyped property fails the case.
    const std::vector<std::pair<Qorv::PropertyList*, std::vector<Label>>> cases = {
        {&CPhysicsParams::sPropertyList,
         {{"Shape", kEnum},
          {"Solid", kBool},
          {"Physics Simulated", kBool},
          {"Collision Mesh", kAsset},
          {"Mass", kFloat},
          {"Offset", kVector},
          {"Friction", kFloat},
          {"Elasticity", kFloat},
          {"Angular Damping", kFloat},
          {"Override Inertia Tensor Radius", kFloat},
          {"Box Size", kVector},
          {"Sphere Radius", kFloat},
          {"Cylinder Radius", kFloat},
          {"Cylinder Height", kFloat}}},
        {&CTriggerZone::sPropertyList, {{"Shape", kEnum}, {"Motion Type", kEnum}}},
        {&CTriggerZoneArchetype::sPropertyList, {{"Shape", kEnum}, {"Dimensions", kVector}, {"Motion Type", kEnum}}},
        {&CDecoration::sPropertyList, {{"Decoration Archetype Ref", kInstance}}},
        {&CDecorationArchetype::sPropertyList,
         {{"Visual Archetype", kInstance}, {"Collision Mesh", kAsset}, {"Animation", kAsset}, {"Always Fixed", kBool}}},
        {&CBasePickup::sPropertyList, {{"Pickup Archetype", kInstance}, {"Auto Place On Ground", kBool}}},
        {&CBasePickupArchetype::sPropertyList,
         {{"Visual Archetype", kInstance},
          {"Physics Body Params - Player Detect", kInstance},
          {"Physics Body Params - Dynamic", kInstance},
          {"Decay Enabled", kBool},
          {"Decay Time", kFloat},
          {"Idle Effect", kInstance},
          {"Pickup Sound", kInstance},
          {"Pickup Effect", kInstance},
          {"Shadow- Width (X)", kFloat},
          {"Shadow- Length (Y)", kFloat},
          {"Shadow- Altitude Visible Limit", kFloat},
          {"Shadow- Alpha Limit Max", kFloat},
          {"Shadow- Alpha Limit Min", kFloat}}},
    };
    // A list has no name to print here, so the first label identifies the failing case.
    for (const auto& [list, labels] : cases)
        EXPECT_EQ(QorvTest::ListedLabels(*list), labels) << labels.front().first;
    // Being listed is not enough for a record to make the class; its name must also be known to
    // the factory. CPadSimple is checked for that only, having no case above.
    for (const char* name : {"CPhysicsParams", "CTriggerZone", "CTriggerZoneArchetype", "CDecoration",
                             "CDecorationArchetype", "CBasePickup", "CBasePickupArchetype", "CPadSimple"})
        EXPECT_NE(Qorv::PropertyObjectFactory::FindClassInfo(name), nullptr) << name;
}

// Shape, solidity, simulation and sizes pass through static staging values, while mass and
// friction are written to the object itself. That is why an omitted value behaves in two ways: a
// staged one keeps what the last record gave, and an object field takes its default.
TEST_F(PlaceableClassLoadingTest, PhysicsParamsConvertTheirScratchAndAnOmittedValueKeepsTheLastOneRead)
{
    SObjectRecord first{0x600000001ull, "CPhysicsParams", "Barrel", {}};
    first.List("CPhysicsParams", PropertyListBuilder()
                                     .Enum("Shape", 3)
                                     .Bool("Solid", 1)
                                     .Bool("Physics Simulated", 1)
                                     .Float("Mass", 20.0f)
                                     .Vector("Offset", 0.0f, 0.5f, 0.0f)
                                     .Float("Friction", 0.9f)
                                     .Float("Elasticity", 0.3f)
                                     .Float("Angular Damping", 0.2f)
                                     .Float("Override Inertia Tensor Radius", 1.5f)
                                     .Float("Cylinder Radius", 0.4f)
                                     .Float("Cylinder Height", 1.2f));
    // Names its size only: shape, solidity and simulation are the barrel's.
    SObjectRecord second{0x600000002ull, "CPhysicsParams", "Crate", {}};
    // The read order matters: the barrel must come first so that its staged values are the ones
    // the crate inherits.
    second.List("CPhysicsParams", PropertyListBuilder().Float("Cylinder Height", 2.0f));
    auto* barrel = Read<CPhysicsParams>(first);
    auto* crate = Read<CPhysicsParams>(second);
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(crate, nullptr);

    EXPECT_EQ(barrel->muShapeKind, CPhysicsParams::kShapeCylinder);
    // For a cylinder, x holds the radius and y the height; z stays 0.
    EXPECT_EQ(barrel->mDimensions, Qorv::Vector3(0.4f, 1.2f, 0.0f));
    // The comparison is exact, so being simulated must not appear as a further flag. It shows in
    // the motion type instead.
    EXPECT_EQ(barrel->muFlags, uint32_t(CPhysicsParams::kFlagSolid));
    EXPECT_EQ(barrel->muMotionType, uint32_t(CPhysicsParams::kMotionDynamic));
    EXPECT_EQ(barrel->mfMass, 20.0f);
    EXPECT_EQ(barrel->mOffset, Qorv::Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(barrel->mfFriction, 0.9f);
    EXPECT_EQ(barrel->mfElasticity, 0.3f);
    EXPECT_EQ(barrel->mfAngularDamping, 0.2f);
    EXPECT_EQ(barrel->mfInertiaRadius, 1.5f);

    EXPECT_EQ(crate->muShapeKind, CPhysicsParams::kShapeCylinder);
    // The radius 0.4 is carried over from the barrel and only the height, 2.0, is the crate's own.
    EXPECT_EQ(crate->mDimensions, Qorv::Vector3(0.4f, 2.0f, 0.0f));
    EXPECT_EQ(crate->muFlags, uint32_t(CPhysicsParams::kFlagSolid));
    EXPECT_EQ(crate->muMotionType, uint32_t(CPhysicsParams::kMotionDynamic));
    EXPECT_EQ(crate->mfMass, 1.0f); // an object field takes its default
    // The barrel's 0.9 does not carry over, because friction is not staged.
    EXPECT_EQ(crate->mfFriction, 0.5f);
}

// A shape past the list is read as it is and leaves the kind and the size as the params were
// made: a box of 1 x 1 x 1, whatever shape the params read before had.
TEST_F(PlaceableClassLoadingTest, PhysicsParamsOfAnotherShapeKeepTheirKindAndSize)
{
    // Read first to leave a sphere of radius 3 in the staging values. If those leaked into the
    // next params, they would show as a sphere instead of a unit box.
    SObjectRecord ball{0x600000003ull, "CPhysicsParams", "Ball", {}};
    ball.List("CPhysicsParams", PropertyListBuilder().Enum("Shape", 0).Float("Sphere Radius", 3.0f));
    SObjectRecord odd{0x600000004ull, "CPhysicsParams", "Odd", {}};
    odd.List("CPhysicsParams", PropertyListBuilder().Enum("Shape", 7).Float("Sphere Radius", 2.0f));
    ASSERT_NE(Read<CPhysicsParams>(ball), nullptr);
    // Capture starts after the ball is read, so the check for no warnings covers the odd shape
    // alone.
    QorvTest::LogCapture log;
    auto* params = Read<CPhysicsParams>(odd);
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    // Neither the ball's sphere nor the radius 2.0 from this record has any effect, since the
    // value 7 selects no shape to convert.
    EXPECT_EQ(params->muShapeKind, uint32_t(CPhysicsParams::kShapeBox));
    EXPECT_EQ(params->mDimensions, Qorv::Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(PlaceableClassLoadingTest, ARecordFillsItsObjectWithListsOfItsClassAndBasesButNotOfADerivedClass)
{
    // The derived class's fields lie past the end of a CPhysicsParams.
    const PropertyListBuilder boxes =
        PropertyListBuilder().Int("Number of boxes", 2).Vector("Second Box Size", 1.0f, 2.0f, 3.0f);
    // Names a list of the derived class on a base object. Filling it would write beyond the
    // object's memory, so the reader has to compare classes before it stores anything.
    SObjectRecord plain{0x600000070ull, "CPhysicsParams", "Plain", {}};
    plain.List("CMultipleBoxesPhysicsParams", boxes);
    {
        QorvTest::LogCapture log;
        // Refusal must come with exactly one error, naming the object, its class and the list. The
        // object itself is still registered under its id, which is how it is found for deletion.
        EXPECT_FALSE(QorvTest::ReadObjectRecord(plain));
        EXPECT_EQ(log.Texts(Qorv::Log::kError),
                  std::vector<std::string>{"PropertyObjectFactory: \"Plain\" (CPhysicsParams) names list "
                                           "\"CMultipleBoxesPhysicsParams\" of another class"});
    }
    // The refused object was never post-stuffed: nothing else owns it.
    delete static_cast<CPhysicsParams*>(Qorv::UidRegistry::Lookup(plain.id));

    // The counterpart that must be accepted: lists from two base classes and from the class itself
    // fill one object.
    SObjectRecord compound{0x600000071ull, "CMultipleBoxesPhysicsParams", "Compound", {}};
    compound.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1))
        .List("CPhysicsParams", PropertyListBuilder()
                                    .Enum("Shape", CPhysicsParams::kShapeBox)
                                    .Vector("Box Size", 1.0f, 1.0f, 1.0f)
                                    .Float("Mass", 3.0f))
        .List("CMultipleBoxesPhysicsParams", boxes);
    auto* params = Read<CMultipleBoxesPhysicsParams>(compound);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->mfMass, 3.0f);
    EXPECT_EQ(params->miBoxCount, 2);
    // The array index runs one behind the label: "Second Box Size" lands in entry 0, while "Box
    // Size" belongs to the base class's list.
    EXPECT_EQ(params->maSizes[0], Qorv::Vector3(1.0f, 2.0f, 3.0f));
}

// Both zones get the same scale, (4, 2, 6), but different shapes, motion types and start states,
// so a value shared between them would show up in one or the other.
TEST_F(PlaceableClassLoadingTest, PlacedZonesTakeTheirPlacementScaleAsDimensionsEachItsOwn)
{
    SObjectRecord box{0x600000010ull, "CTriggerZone", "Gate", {}};
    box.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    box.List("CPlacedLocatable", Placement(Qorv::Vector3(10, 0, 0), Qorv::Vector3(4, 2, 6)));
    box.List("CTriggerZone", PropertyListBuilder().Enum("Shape", 0).Enum("Motion Type", 0));
    SObjectRecord sphere{0x600000011ull, "CTriggerZone", "Pit", {}};
    sphere.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 0));
    sphere.List("CPlacedLocatable", Placement(Qorv::Vector3(-10, 0, 0), Qorv::Vector3(4, 2, 6)));
    sphere.List("CTriggerZone", PropertyListBuilder().Enum("Shape", 1).Enum("Motion Type", 1));
    auto* gate = Read<CTriggerZone>(box);
    auto* pit = Read<CTriggerZone>(sphere);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(pit, nullptr);
    // The phantom bodies are looked at only after this, when both zones have been through link and
    // init.
    LinkAndInit();

    ASSERT_NE(gate->GetPhantomBody(), nullptr);
    const Qorv::PhysicsKit::Body* gateBody = gate->GetPhantomBody()->GetKitBody();
    EXPECT_EQ(gate->mDimensions, Qorv::Vector3(4, 2, 6));
    // A box reads the scale as full size, so the half extent in z is 6 / 2 = 3.
    EXPECT_FLOAT_EQ(gateBody->GetShape()->GetBoundingShape()->GetBoxHalfExtents().z, 3.0f);
    // Motion type 0 gives a fixed body; the pit's 1 gives a keyframed one.
    EXPECT_EQ(gateBody->GetMotionKind(), Qorv::PhysicsKit::MotionKind::Fixed);
    Qorv::Vector3 pos;
    gate->GetProvidedPos(pos);
    EXPECT_EQ(pos, Qorv::Vector3(10, 0, 0));
    EXPECT_TRUE(gate->IsEnabled());

    ASSERT_NE(pit->GetPhantomBody(), nullptr);
    const Qorv::PhysicsKit::Body* pitBody = pit->GetPhantomBody()->GetKitBody();
    // A sphere takes its radius straight from the x scale: 4, not half of it and not the largest
    // axis, 6.
    EXPECT_FLOAT_EQ(pitBody->GetShape()->GetBoundingShape()->GetSphereRadius(), 4.0f);
    EXPECT_EQ(pitBody->GetMotionKind(), Qorv::PhysicsKit::MotionKind::Keyframed);
    pit->GetProvidedPos(pos);
    EXPECT_EQ(pos, Qorv::Vector3(-10, 0, 0));
    // A disabled zone still has its body and position; it just counts no occupants.
    EXPECT_FALSE(pit->IsEnabled());

    // Enabled zones report bodies; the disabled one does not.
    QorvTest::Walker atGate(Qorv::Vector3(10, 0, 2.5f));
    QorvTest::Walker atPit(Qorv::Vector3(-10, 0, 0));
    // Occupants are counted during the update, so one tick must pass before the counts mean
    // anything.
    Tick();
    // The walker stands 2.5 along z from the zone's centre, within the half extent of 3. It would
    // be outside if z had taken the y scale, whose half is 1.
    EXPECT_EQ(gate->GetOccupantCount(), 1u);
    EXPECT_EQ(pit->GetOccupantCount(), 0u);
}

// Any motion type but 0 is a keyframed zone: read as it is, without a word, it moves with
// whatever carries it.
TEST_F(PlaceableClassLoadingTest, AnyOtherMotionTypeReadsAsAKeyframedZoneThatMovesWithItsOwner)
{
    // The motion type 5 is neither of the values 0 and 1 used by the other zones.
    SObjectRecord record{0x600000012ull, "CTriggerZone", "Carried", {}};
    record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    record.List("CPlacedLocatable", Placement(Qorv::Vector3(0, 0, 0), Qorv::Vector3(1, 1, 1)));
    record.List("CTriggerZone", PropertyListBuilder().Enum("Shape", 0).Enum("Motion Type", 5));
    QorvTest::LogCapture log;
    auto* zone = Read<CTriggerZone>(record);
    ASSERT_NE(zone, nullptr);
    LinkAndInit();
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    // The raw 5 is kept in the field and not folded to 1; only the body's motion kind treats it as
    // keyframed.
    EXPECT_EQ(zone->meMotionType, ETriggerZoneMotionType(5));
    ASSERT_NE(zone->GetPhantomBody(), nullptr);
    EXPECT_EQ(zone->GetPhantomBody()->GetKitBody()->GetMotionKind(), Qorv::PhysicsKit::MotionKind::Keyframed);

    // The walker waits at x = 6, while the zone starts at the origin and reaches 0.5 to each side.
    // It can be counted only if the zone really moves.
    QorvTest::Walker walker(Qorv::Vector3(6, 0, 0));
    const float dt = 0.05f;
    // The move and the tick get the same dt, and the zone is expected to be at x = 6 after that
    // single step.
    zone->UpdatePosRot(Qorv::Vector3(6, 0, 0), Qorv::Quat(), dt);
    Tick(dt);
    Qorv::Vector3 pos;
    zone->GetProvidedPos(pos);
    EXPECT_NEAR(6.0f, pos.x, 1e-4f);
    EXPECT_EQ(zone->GetOccupantCount(), 1u);
}

// Checks the values twice: first on the archetype the record fills, then on a zone that is handed
// the archetype.
TEST_F(PlaceableClassLoadingTest, ZoneArchetypeFieldsLandAndPassToTheZonesItMakes)
{
    SObjectRecord record{0x600000020ull, "CTriggerZoneArchetype", "Sensor", {}};
    record.List("CTriggerZoneArchetype",
                PropertyListBuilder().Enum("Shape", 1).Vector("Dimensions", 3.0f, 0.0f, 0.0f).Enum("Motion Type", 1));
    auto* archetype = Read<CTriggerZoneArchetype>(record);
    ASSERT_NE(archetype, nullptr);
    EXPECT_EQ(archetype->meShape, kTriggerZoneSphere);
    EXPECT_EQ(archetype->mDimensions, Qorv::Vector3(3, 0, 0));
    EXPECT_EQ(archetype->meMotionType, ETriggerZoneMotionType(1));
    // This zone is made directly and never initialised, because SetArchetype alone must pass on
    // the shape and dimensions.
    CTriggerZone zone;
    zone.SetArchetype(*archetype);
    EXPECT_EQ(zone.meShape, kTriggerZoneSphere);
    EXPECT_EQ(zone.mDimensions, Qorv::Vector3(3, 0, 0));
}

TEST_F(PlaceableClassLoadingTest, DecorationAndPickupReferencesResolveAtLinkAndTheirValuesLand)
{
    // The order here fixes the indices used below: 0 and 1 are the params, 2 the look, 3 the
    // pickup type, 4 the decoration type, 5 the rock and 6 the ammo.
    std::vector<SObjectRecord> records;
    records.push_back(SObjectRecord{0x600000030ull, "CPhysicsParams", "Detect", {}});
    records.push_back(SObjectRecord{0x600000031ull, "CPhysicsParams", "Fall", {}});
    // The mesh archetype is of the wrong class as an effect or a sound archetype.
    records.push_back(SObjectRecord{0x600000032ull, "CMeshArchetype", "Look", {}});
    SObjectRecord pickupType{0x600000033ull, "CBasePickupArchetype", "Ammo Type", {}};
    // Three references are meant to fail: the idle effect and pickup sound name the mesh
    // archetype, and the pickup effect names an id that no record uses.
    pickupType.List("CBasePickupArchetype", PropertyListBuilder()
                                                .Instance("Visual Archetype", 0x600000032ull)
                                                .Instance("Physics Body Params - Player Detect", 0x600000030ull)
                                                .Instance("Physics Body Params - Dynamic", 0x600000031ull)
                                                .Bool("Decay Enabled", 1)
                                                .Float("Decay Time", 12.0f)
                                                .Instance("Idle Effect", 0x600000032ull)
                                                .Instance("Pickup Sound", 0x600000032ull)
                                                .Instance("Pickup Effect", 0x6000000ffull));
    records.push_back(pickupType);
    SObjectRecord decorationType{0x600000034ull, "CDecorationArchetype", "Rock Type", {}};
    // No "Collision Mesh" is given, which makes this archetype fail when it is read.
    decorationType.List("CDecorationArchetype",
                        PropertyListBuilder().Instance("Visual Archetype", 0x600000032ull).Bool("Always Fixed", 1));
    records.push_back(decorationType);
    SObjectRecord decoration{0x600000035ull, "CDecoration", "Rock", {}};
    decoration.List("CDecoration", PropertyListBuilder().Instance("Decoration Archetype Ref", 0x600000034ull));
    records.push_back(decoration);
    SObjectRecord pickup{0x600000036ull, "CBasePickup", "Ammo", {}};
    pickup.List("CBasePickup", PropertyListBuilder().Instance("Pickup Archetype", 0x600000033ull));
    records.push_back(pickup);

    // The records differ in class, so the objects are kept as plain pointers and cast by index. A
    // refused record still adds a null, which keeps the indices in step.
    std::vector<void*> objects;
    for (const SObjectRecord& record : records)
        objects.push_back(Read<void>(record));
    auto* decorationArchetype = static_cast<CDecorationArchetype*>(objects[4]);
    // Without a collision mesh the decoration archetype fails its post-processing.
    EXPECT_EQ(decorationArchetype, nullptr);
    auto* pickupArchetype = static_cast<CBasePickupArchetype*>(objects[3]);
    auto* rock = static_cast<CDecoration*>(objects[5]);
    auto* ammo = static_cast<CBasePickup*>(objects[6]);
    ASSERT_NE(pickupArchetype, nullptr);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(ammo, nullptr);
    // Only the link walk is run, as references are resolved there and nothing below needs an
    // initialised object.
    CGameObject::LinkAllPlacedObjects();

    EXPECT_EQ(ammo->mpArchetype, pickupArchetype);
    EXPECT_EQ(pickupArchetype->mpDetectParams, objects[0]);
    EXPECT_EQ(pickupArchetype->mpDynamicParams, objects[1]);
    // Compared by address: the registry's entry for the look is a plain pointer.
    EXPECT_EQ(static_cast<const void*>(pickupArchetype->mpVisualArchetype), objects[2]);
    // Effects and sounds are optional. A wrong class or unknown id leaves null and the archetype
    // lives on, unlike a wrong visual archetype, which fails the link.
    EXPECT_EQ(pickupArchetype->mpIdleEffect, nullptr);
    EXPECT_EQ(pickupArchetype->mpPickupSound, nullptr);
    EXPECT_EQ(pickupArchetype->mpPickupEffect, nullptr); // no object carries the id
    EXPECT_TRUE(pickupArchetype->mbDecayEnabled);
    EXPECT_EQ(pickupArchetype->mfDecayTime, 12.0f);
    // The decoration's archetype was dropped, so its link fails and it is destroyed.
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("Rock"), nullptr);
}

TEST_F(PlaceableClassLoadingTest, ReferencesToObjectsOfTheWrongClassFailTheLinkInsteadOfBeingUsed)
{
    // One locator is the target of every reference in this test, so each id resolves to a live
    // object and only its class is wrong.
    SObjectRecord look{0x600000080ull, "CLocator", "NotAVisual", {}};
    SObjectRecord pickupType{0x600000081ull, "CBasePickupArchetype", "Odd Type", {}};
    pickupType.List("CBasePickupArchetype", PropertyListBuilder()
                                                .Instance("Visual Archetype", 0x600000080ull)
                                                .Instance("Physics Body Params - Player Detect", 0x600000080ull));
    SObjectRecord pickup{0x600000083ull, "CBasePickup", "OddPickup", {}};
    pickup.List("CBasePickup", PropertyListBuilder().Instance("Pickup Archetype", 0x600000080ull));
    SObjectRecord decoration{0x600000084ull, "CDecoration", "OddRock", {}};
    decoration.List("CDecoration", PropertyListBuilder().Instance("Decoration Archetype Ref", 0x600000080ull));
    // All four records must be accepted, because the class of a reference is not checked until the
    // link.
    for (const SObjectRecord* record : {&look, &pickupType, &pickup, &decoration})
        ASSERT_NE(Read<void>(*record), nullptr) << record->name;
    CGameObject::LinkAllPlacedObjects();
    // A locator is neither physics params nor a pickup or decoration archetype.
    for (const char* name : {"Odd Type", "OddPickup", "OddRock"})
        EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName(name), nullptr) << name;
    // Clears out the three objects that failed their link before the fixture takes the object
    // model down.
    CGameObject::PurgeDeadObjects();
}

// A pickup placed before its archetype links to it; the archetype then fails
// its link and is destroyed. The pickup must hold null, not the freed
// archetype, when its own init reads the reference.
TEST_F(PlaceableClassLoadingTest, AnObjectLinkedBeforeAFailingTargetHoldsNullWhenItIsDestroyed)
{
    SObjectRecord look{0x600000090ull, "CLocator", "NotAVisual", {}};
    // The pickup's reference names an id that has no object yet when this record is read. That is
    // allowed, since references wait for the link walk.
    SObjectRecord pickup{0x600000091ull, "CBasePickup", "EarlyPickup", {}};
    pickup.List("CBasePickup", PropertyListBuilder().Instance("Pickup Archetype", 0x600000092ull));
    SObjectRecord pickupType{0x600000092ull, "CBasePickupArchetype", "Late Type", {}};
    pickupType.List("CBasePickupArchetype", PropertyListBuilder().Instance("Visual Archetype", 0x600000090ull));
    // The pickup must be read ahead of its archetype, because the walk follows the placed order
    // and the pickup has to link while the archetype is still alive.
    for (const SObjectRecord* record : {&look, &pickup, &pickupType})
        ASSERT_NE(Read<void>(*record), nullptr) << record->name;
    auto* early = static_cast<CBasePickup*>(CObjectRegistry::spCurrentManager->GetObjectByName("EarlyPickup"));
    ASSERT_NE(early, nullptr);
    CGameObject::LinkAllPlacedObjects();
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("Late Type"), nullptr);
    // Losing the archetype does not destroy the pickup during the link walk. It survives with a
    // null reference, and the init walk below is what removes it.
    ASSERT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("EarlyPickup"), early);
    EXPECT_EQ(early->mpArchetype, nullptr);
    CGameObject::InitAllPlacedObjects();
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("EarlyPickup"), nullptr) << "no archetype, no pickup";
    CGameObject::PurgeDeadObjects();
}

// Covers the successful path: a collision mesh is loaded as an asset, the decoration type refers
// to it, and the rock is linked and initialised. The visual and the body are then checked
// separately, because they treat the placement scale differently.
TEST_F(PlaceableClassLoadingTest, ADecorationArchetypeWithItsMeshKeepsItsSettingsAndItsDecorationLinksToIt)
{
    // The flag is static so that the handler is initialised once per process, even when the test
    // is repeated in the same run.
    static bool sbHandlerRegistered = false;
    if (!sbHandlerRegistered)
        CollisionMeshHandler::Init();
    sbHandlerRegistered = true;
    Qorv::AssetManager::Init();
    Qorv::Tools::StreamWriter assets;
    assets.AddAsset(0x600000070ull, "COLLISIONMESH",
                    Qorv::Tools::CollisionWriter::Mesh({QorvTest::BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1))}));
    std::vector<uint8_t> chunk = assets.BuildAssetChunk();
    Qorv::MemSerialData data;
    // The first 4 bytes of the built chunk are skipped, as in LoadStreamChunks, because the asset
    // handler is given only what follows them.
    data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
    static const uint8_t sBlankMaterial[1] = {}; // the box's triangles name material 0
    // The material table is needed only while the mesh is being read, so it is set just before
    // that and removed straight after.
    Qorv::CollisionMesh::SetMaterialTable(sBlankMaterial, 1, 1);
    // The result is stored and asserted later: a failed ASSERT_TRUE returns from the test at once
    // and would leave the material table set.
    const bool handled = Qorv::AssetHandler::HandleAssetChunk(data);
    Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
    ASSERT_TRUE(handled);
    void* mesh = nullptr;
    // Fetches the loaded mesh so that the archetype's pointer can be compared with it.
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(0x600000070ull, &mesh, nullptr));

    SObjectRecord look{0x600000071ull, "CMeshArchetype", "Look", {}};
    SObjectRecord type{0x600000072ull, "CDecorationArchetype", "Rock Type", {}};
    // The two asset references differ in weight. The collision mesh is required and has been
    // loaded, while the animation names an id that was never loaded and must simply end up null.
    type.List("CDecorationArchetype", PropertyListBuilder()
                                          .Instance("Visual Archetype", 0x600000071ull)
                                          .Asset("Collision Mesh", 0x600000070ull)
                                          .Asset("Animation", 0x6000000ffull)
                                          .Bool("Always Fixed", 1));
    SObjectRecord rock{0x600000073ull, "CDecoration", "Rock", {}};
    // Three different coordinates make swapped axes visible, and a scale of 2 tells a scaled
    // result from an unscaled one.
    rock.List("CPlacedLocatable", Placement(Qorv::Vector3(7, 8, 9), Qorv::Vector3(2, 2, 2)));
    rock.List("CDecoration", PropertyListBuilder().Instance("Decoration Archetype Ref", 0x600000072ull));
    ASSERT_NE(Read<void>(look), nullptr);
    auto* archetype = Read<CDecorationArchetype>(type);
    auto* decoration = Read<CDecoration>(rock);
    ASSERT_NE(archetype, nullptr);
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(archetype->mpCollisionMesh, mesh);
    EXPECT_EQ(archetype->GetAnimation(), nullptr); // not loaded
    EXPECT_TRUE(archetype->mbAlwaysFixed);
    CGameObject::LinkAllPlacedObjects();
    EXPECT_EQ(static_cast<const void*>(archetype->mpVisualArchetype), Qorv::UidRegistry::Lookup(look.id));
    // The decoration can link here because its archetype was accepted, which the test without a
    // mesh shows is not a given.
    EXPECT_EQ(decoration->GetArchetype(), archetype);

    // The placement moves and scales the visual; the body takes the position only.
    CGameObject::InitAllPlacedObjects();
    // The decoration is asked for its mesh side through GetAs, which also proves that the visual
    // exists after init.
    auto* visual = static_cast<CMesh*>(decoration->GetAs(&CMesh::s_ClassInfo));
    ASSERT_NE(visual, nullptr);
    Qorv::Matrix4 matrix;
    visual->GetMatrix(matrix);
    // Row 3 of the matrix is the translation, matching the last row that Placement writes.
    EXPECT_EQ(Qorv::Vector3(matrix(3, 0), matrix(3, 1), matrix(3, 2)), Qorv::Vector3(7, 8, 9));
    // The placement's scale of 2 reaches the visual's diagonal.
    EXPECT_FLOAT_EQ(matrix(0, 0), 2.0f);
    Qorv::Vector3 pos;
    decoration->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(pos, Qorv::Vector3(7, 8, 9));
    const Qorv::PhysicsKit::Shape* shape = decoration->GetPhysicsBody()->GetRigidBody()->GetKitBody()->GetShape();
    // Asserted, not just expected, because the next step looks inside the bounding volume for its
    // child shape.
    ASSERT_EQ(shape->GetKind(), Qorv::PhysicsKit::Shape::Kind::BoundingVolume) << "the mesh inside its bounds";
    Qorv::PhysicsKit::Vec3 min, max;
    // The child is the mesh itself. Its bound stays at 1 in x; with the placement scale applied it
    // would be 2.
    shape->GetChildShape()->GetLocalBounds(min, max);
    EXPECT_FLOAT_EQ(max.x, 1.0f) << "the mesh takes no scale";

    CGameObject::PurgeDeadObjects();
    Qorv::AssetManager::Instance()->DestroyAll();
}

TEST_F(PlaceableClassLoadingTest, EachPickupGetsItsOwnAutoPlaceOnGround)
{
    // A body on the ground layer, centred 5 below the origin, gives the pickup something to be
    // placed on.
    QorvTest::Walker ground(Qorv::Vector3(0, -5, 0), false, ISect::GetGroundLayer());
    // The current update manager is a global, so the test keeps the old one and works with its own
    // for as long as it runs.
    CUpdateManager* savedUpdates = CUpdateManager::spCurrent;
    auto updates = std::make_unique<CUpdateManager>();
    // The pickup manager is created before any pickup is read and destroyed after dead objects are
    // purged.
    CPickupManager::Create();
    SObjectRecord look{0x600000050ull, "CMeshArchetype", "Look", {}};
    SObjectRecord detect{0x600000051ull, "CPhysicsParams", "Detect", {}};
    SObjectRecord type{0x600000052ull, "CBasePickupArchetype", "Coin Type", {}};
    type.List("CBasePickupArchetype", PropertyListBuilder()
                                          .Instance("Visual Archetype", 0x600000050ull)
                                          .Instance("Physics Body Params - Player Detect", 0x600000051ull));
    // Both pickups start at the origin and share an archetype, so the flag is the only thing that
    // can make their heights differ.
    SObjectRecord placed{0x600000053ull, "CBasePickup", "Placed", {}};
    placed.List("CPlacedLocatable", Placement(Qorv::Vector3(0, 0, 0)));
    placed.List("CBasePickup",
                PropertyListBuilder().Instance("Pickup Archetype", 0x600000052ull).Bool("Auto Place On Ground", 1));
    // This record comes second with the flag at 0. If the flag were kept once for the class, this
    // 0 would replace the other pickup's 1 before either was initialised.
    SObjectRecord floating{0x600000054ull, "CBasePickup", "Floating", {}};
    floating.List("CPlacedLocatable", Placement(Qorv::Vector3(0, 0, 0)));
    floating.List("CBasePickup",
                  PropertyListBuilder().Instance("Pickup Archetype", 0x600000052ull).Bool("Auto Place On Ground", 0));
    for (const SObjectRecord* record : {&look, &detect, &type, &placed, &floating})
        ASSERT_NE(Read<void>(*record), nullptr) << record->name;
    auto* onGround = static_cast<CBasePickup*>(Qorv::UidRegistry::Lookup(placed.id));
    auto* inAir = static_cast<CBasePickup*>(Qorv::UidRegistry::Lookup(floating.id));
    LinkAndInit();

    Qorv::Vector3 pos;
    onGround->GetProvidedPos(pos);
    // The exact resting height depends on the body's size, so a range is checked: above the ground
    // body's centre at -5 and less than one unit from it.
    EXPECT_LT(pos.y, -4.0f);
    EXPECT_GT(pos.y, -5.0f);
    inAir->GetProvidedPos(pos);
    // With the flag off, the pickup stays exactly where its record put it.
    EXPECT_EQ(pos, Qorv::Vector3(0, 0, 0));
    // Placed pickups never decay.
    EXPECT_EQ(onGround->GetPickupFlags() & 0x20u, 0u);

    CGameObject::PurgeDeadObjects();
    CPickupManager::Destroy();
    // The test's manager is destroyed before the old pointer is put back, so nothing its
    // destruction does to spCurrent can outlast the test.
    updates.reset();
    CUpdateManager::spCurrent = savedUpdates;
}

// Follows one pad through its states: read but inactive, active once linked, initialised and
// enabled, and inactive again after being disabled.
TEST_F(PlaceableClassLoadingTest, APadIsPlacedByNameAndUpdatedByTheUpdateManagerWhileEnabled)
{
    CUpdateManager* savedUpdates = CUpdateManager::spCurrent;
    auto updates = std::make_unique<CUpdateManager>();
    SObjectRecord record{0x600000060ull, "CPadSimple", "Pad", {}};
    record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    auto* pad = Read<CPadSimple>(record);
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(pad->GetName(), "Pad");
    // Reading the record does not start updates, even though it says "Start Enabled"; that takes
    // effect only with the init walk and the deferred lists.
    EXPECT_FALSE(pad->CUpdateObject::IsActive());
    LinkAndInit();
    EXPECT_TRUE(pad->IsEnabled());
    EXPECT_TRUE(pad->CUpdateObject::IsActive());
    // The pad is the only object in this manager, so a count of 1 also rules out its being listed
    // twice.
    EXPECT_EQ(updates->GetListedCount(), 1u);
    pad->Disable();
    // Disabling is checked after the deferred lists have been worked off, the same step that ends
    // LinkAndInit.
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(pad->CUpdateObject::IsActive());

    CGameObject::PurgeDeadObjects();
    updates.reset();
    CUpdateManager::spCurrent = savedUpdates;
}

} // namespace

// Covers a float, a vector and a matrix property on several classes. Each bad record must be
// refused with one warning, and a plain record of the same class read right after it must succeed.
TEST_F(PlaceableClassLoadingTest, AValueThatIsNotFiniteRefusesItsObjectAndDoesNotCarryToTheNext)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Pairs a bad record with the exact warning expected for it.
    struct SCase
    {
        SObjectRecord mRecord;
        const char* mpWarning;
    };
    // Every bad record uses the same id, so each refusal must leave the next case free to use it
    // again.
    auto record = [](const char* cls, const char* name, const char* list, PropertyListBuilder values) {
        SObjectRecord r{0x610000001ull, cls, name, {}};
        r.List(list, std::move(values));
        return r;
    };
    // The matrix is tried in both of its parts: "Spot" has the bad values in its position row and
    // "Zone" has one on the scale diagonal.
    const std::vector<SCase> cases = {
        {record("CPhysicsParams", "Barrel", "CPhysicsParams", PropertyListBuilder().Float("Mass", nan)),
         "Property: \"Barrel\" property \"Mass\": nan is not finite; object refused"},
        {record("CPhysicsParams", "Crate", "CPhysicsParams", PropertyListBuilder().Vector("Box Size", 1, inf, 1)),
         "Property: \"Crate\" property \"Box Size\": component inf is not finite; object refused"},
        {record("CLocator", "Spot", "CPlacedLocatable", Placement(Qorv::Vector3(nan, nan, nan))),
         "Property: \"Spot\" property \"Matrix\": component nan is not finite; object refused"},
        {record("COrientedBox", "Zone", "COrientedBox", Placement(Qorv::Vector3(0, 0, 0), Qorv::Vector3(inf, 1, 1))),
         "Property: \"Zone\" property \"Matrix\": component inf is not finite; object refused"},
        {record("CSplineFollow", "Mover", "CSplineFollow", PropertyListBuilder().Float("Travel Time", nan)),
         "Property: \"Mover\" property \"Travel Time\": nan is not finite; object refused"},
    };
    for (const SCase& c : cases)
    {
        // Adds the record's name to any failure inside the loop, since all cases share the same
        // checks.
        SCOPED_TRACE(c.mRecord.name);
        // A fresh capture for each case keeps an earlier case's warning out of the comparison.
        QorvTest::LogCapture log;
        EXPECT_EQ(nullptr, Read<CGameObject>(c.mRecord));
        // The whole list is compared, so a second warning fails as well. "Spot" has three bad
        // components and still gives just one.
        EXPECT_EQ(std::vector<std::string>{c.mpWarning}, log.Texts(Qorv::Log::kWarning));
        // The class's shared values are back to sound ones: a record that
        // names none of them is taken.
        SObjectRecord next = c.mRecord;
        next.id = 0x610000002ull;
        // With no lists left, the object depends entirely on the class's staged and default
        // values. A NaN or infinity still held there would reach this object.
        next.lists.clear();
        EXPECT_NE(nullptr, Read<CGameObject>(next));
    }
}

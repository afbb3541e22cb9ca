// Geometry effects: timing, movement, spin, camera facing and the scale in
// the world matrix, and the manager's fixed pool.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/SfxParams.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"

namespace {

using namespace Qorv;
// Tests change mSfx and mGeom first and then call Add(), which passes both to the manager. Each
// test starts from cleared parameters plus a model.
class GeometryEffectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mpManager = GeometryEffectManager::CreateInstance();
        mSfx.Clear();
        mGeom.Clear();
        mGeom.mpGeometry = &mModel;
    }
    void TearDown() override { GeometryEffectManager::DestroyInstance(); }
    // Enables and shows the new effect so that Update() and Render() act on it. Returns null when
    // the manager refuses, which the pool and missing-model tests rely on.
    GeometryEffect* Add()
    {
        GeometryEffect* effect = mpManager->AddGeometryEffect(mSfx, mGeom);
        if (effect)
        {
            effect->Enable();
            effect->SetVisible(true);
        }
        return effect;
    }
    // Rows 0 to 2 are the effect's axes, their length being the scale; row 3 is its position.
    static Vector3 Row(const Matrix4& m, int row) { return Vector3(m(row, 0), m(row, 1), m(row, 2)); }
    static void ExpectNear(const Vector3& a, const Vector3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    GeometryEffectManager* mpManager = nullptr;
    RenderObject mModel;
    SfxParams mSfx;
    GeomEffectParams mGeom;
};

TEST_F(GeometryEffectTest, ItShowsFromItsStartTimeForItsLifespan)
{
    mSfx.mfLifetime = 2.0f;
    mSfx.mfMovementFrequency = 0.0f;
    mGeom.mfStartTime = 1.0f;
    GeometryEffect* effect = Add();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetMovementFrequency(), 1.0f) << "a frequency of 0 is stored as 1";
    EXPECT_NE(effect->GetGeometry(), &mModel) << "it draws a clone";
    // The clone points at the effect's own matrix, so changes to that matrix reach the drawn model
    // without a copy.
    EXPECT_EQ(effect->GetGeometry()->GetMatrix(), &effect->GetWorldMatrix());
    // Start time 1 plus lifetime 2 gives a window from age 1 to age 3. Age 1.0 tests that the
    // start itself is included.
    const struct
    {
        float age;
        bool shown;
    } cases[] = {{0.5f, false}, {1.0f, true}, {2.0f, true}, {2.5f, true}};
    float age = 0.0f;
    for (const auto& c : cases)
    {
        // Update() takes a step, not an age, so the difference to the previous case is passed:
        // 0.5, 0.5, 1.0, 0.5. It returns true once an effect has ended.
        ASSERT_TRUE(mpManager->Update(c.age - age) == false) << c.age;
        age = c.age;
        const uint32_t before = effect->GetDrawCount();
        mpManager->Render(nullptr, nullptr);
        EXPECT_EQ(effect->GetDrawCount() - before, c.shown ? 1u : 0u) << c.age;
    }
    EXPECT_TRUE(mpManager->Update(0.5f)) << "ended at age 3";
    EXPECT_FALSE(mpManager->DoesExist(effect));
    EXPECT_EQ(mpManager->GetFreeCount(), GeometryEffectManager::kMaxEffects);
}

TEST_F(GeometryEffectTest, ItMovesAndSpinsInTheEffectsFrame)
{
    mSfx.mfLifetime = -1.0f;
    mSfx.mfSpeed = 2.0f;
    mSfx.mfRotationSpeed = 0.5f; // turns per second
    mGeom.mRotationAxis = Vector3(0, 1, 0);
    // The length 5 must not count: at speed 2 the effect moves 2 units in a second, not 10.
    mGeom.mMovementDirection = Vector3(0, 0, 5); // normalised
    GeometryEffect* effect = Add();
    Quat quarter;
    QuatFromAxisAngle(quarter, Vector3(0, 1, 0), Qorv::kPi / 2);
    effect->SetOrientation(quarter);
    effect->SetOffset(10, 0, 0);
    mpManager->Update(1.0f);
    const Matrix4& world = effect->GetWorldMatrix();
    // Half a turn after one second, on top of the quarter turn of the frame.
    Quat expected;
    // Spin and frame turn about the same axis, so their angles simply add up: 0.5 turns per second
    // for 1 s is pi, on top of pi / 2.
    QuatFromAxisAngle(expected, Vector3(0, 1, 0), Qorv::kPi / 2 + Qorv::kPi);
    Matrix4 rotation;
    QuatToMatrix(rotation, expected);
    // Row 1 lies along the rotation axis and would look the same with any spin, so rows 0 and 2
    // are compared.
    ExpectNear(Row(world, 0), Row(rotation, 0));
    ExpectNear(Row(world, 2), Row(rotation, 2));
    // Moved 2 units along the direction turned by the frame: +z becomes +x.
    Vector3 move;
    // Only the frame turns the direction, not the spin. The effect ends up at (12, 0, 0): the
    // offset of 10 plus 2 units along +x.
    QuatTransformVector(move, Vector3(0, 0, 1), quarter);
    ExpectNear(Row(world, 3), Vector3(10, 0, 0) + move * 2.0f);
}

TEST_F(GeometryEffectTest, ACameraFacingEffectIgnoresItsSpinAndFacesTheCamera)
{
    mSfx.mfLifetime = -1.0f;
    mSfx.mfRotationSpeed = 0.3f;
    mGeom.muFlags = GeomEffectParams::kFlagCameraFacing;
    mGeom.mPosition = Vector3(0, 0, 20);
    GeometryEffect* effect = Add();
    Camera* camera = Camera::Create();
    camera->SetLeft(Vector3(1, 0, 0));
    camera->SetUp(Vector3(0, 1, 0));
    camera->SetAt(Vector3(0, 0, 1));
    // 0.3 turns per second for 0.7 s would be 0.21 of a turn, enough to show in the rows if the
    // spin were applied.
    mpManager->Update(0.7f);
    // The camera is passed only here, so the matrix faces it only after Render().
    mpManager->Render(camera, nullptr);
    const Matrix4& world = effect->GetWorldMatrix();
    // The x axis is the reverse of the camera's left and the z axis the reverse of its view
    // direction. Reversing both keeps this a rotation and not a mirror image.
    ExpectNear(Row(world, 0), Vector3(-1, 0, 0));
    ExpectNear(Row(world, 1), Vector3(0, 1, 0));
    ExpectNear(Row(world, 2), Vector3(0, 0, -1)); // its z axis points at the camera
    ExpectNear(Row(world, 3), Vector3(0, 0, 20));
    camera->RemoveRef();
}

// The scale reaches the world matrix once per update, for still effects and
// endless ones alike, and never compounds.
TEST_F(GeometryEffectTest, TheScaleIsInTheWorldMatrixExactlyOnce)
{
    for (float lifetime : {-1.0f, 100.0f})
    {
        mSfx.mfLifetime = lifetime;
        // Taken by reference to write into mSfx itself. Four equal control points give a constant
        // scale of 2; the time curve is left as it is.
        for (float(&curve)[4] : mSfx.mafScaleCurves)
            if (&curve != &mSfx.mafScaleCurves[SfxParams::kScaleTime])
                curve[0] = curve[1] = curve[2] = curve[3] = 2.0f;
        mSfx.mafColorCurves[SfxParams::kCurveAlpha][0] = 0.5f;
        GeometryEffect* effect = Add();
        // Several updates expose compounding: a scale applied again each time would reach 2 to the
        // fifth, 32, instead of 2.
        for (int i = 0; i < 5; ++i)
            mpManager->Update(0.1f);
        const Matrix4& world = effect->GetWorldMatrix();
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(VectorLength(Row(world, row)), 2.0f, 1e-4f) << "lifetime " << lifetime << " row " << row;
        if (lifetime < 0.0f)
        {
            // 0.5 * 255 = 127.5, cut to 127. Only the first alpha control point was set, so the
            // value is checked just for the endless effect, which stays on it.
            EXPECT_EQ(effect->GetColor()[3], 127) << "an endless effect keeps the first control points";
        }
        mpManager->RemoveGeometryEffect(effect);
    }
}

TEST_F(GeometryEffectTest, ThePoolHolds128)
{
    mSfx.mfLifetime = -1.0f;
    GeometryEffect* first = Add();
    // Starts at 1 because the first effect already holds a place; 127 more fill the pool.
    for (uint32_t i = 1; i < GeometryEffectManager::kMaxEffects; ++i)
        ASSERT_NE(Add(), nullptr) << i;
    EXPECT_EQ(Add(), nullptr) << "the 129th";
    mpManager->RemoveGeometryEffect(first);
    EXPECT_NE(Add(), nullptr);
    EXPECT_EQ(mpManager->GetFreeCount(), 0u);
}

TEST_F(GeometryEffectTest, AComponentWithoutAModelMakesNothing)
{
    mGeom.mpGeometry = nullptr;
    EXPECT_EQ(Add(), nullptr);
    // The refusal must not cost a place in the pool.
    EXPECT_EQ(mpManager->GetFreeCount(), GeometryEffectManager::kMaxEffects);
}

} // namespace

/*
 * Checks the box a placed object takes from its placement matrix, and a record type that yields no
 * object at all. Place hands the matrix over through a static member, then creates and post-stuffs
 * the object as the loader would; the tests read the finished box back. Rows 0 to 2 of the matrix
 * give the axes and sizes, row 3 the centre.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/MatrixMath.h"
#include "framework/level/CAssetAttachment.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/COrientedBox.h"

#include <gtest/gtest.h>

namespace QorvTest {

namespace {

using OrientedBoxTest = ObjectModelTest;

COrientedBox* Place(const Qorv::Matrix4& matrix)
{
    // The matrix must be set before CreateOb, because the static member is the only way it reaches
    // the object.
    COrientedBox::sMatrix = matrix;
    COrientedBox* box = static_cast<COrientedBox*>(COrientedBox::CreateOb());
    EXPECT_TRUE(COrientedBox::StaticPostStuff(box));
    return box;
}

TEST_F(OrientedBoxTest, BoxComesFromThePlacementMatrix)
{
    Qorv::Matrix4 m = Qorv::Matrix4::IDENTITY;
    // Row lengths are full sizes, so 2, 4 and 6 give half extents 1, 2 and 3, while the axes come
    // out with length 1.
    m(0, 0) = 2.0f;
    m(1, 1) = 4.0f;
    m(2, 2) = 6.0f;
    m(3, 0) = 1.0f;
    m(3, 1) = 2.0f;
    m(3, 2) = 3.0f;
    const Qorv::OrientedBox& box = Place(m)->GetBox();
    EXPECT_EQ(box.mCenter, Qorv::Vector3(1, 2, 3));
    EXPECT_EQ(box.mHalfExtents, Qorv::Vector3(1, 2, 3));
    EXPECT_EQ(box.mAxes[0], Qorv::Vector3(1, 0, 0));
    EXPECT_EQ(box.mAxes[1], Qorv::Vector3(0, 1, 0));
    EXPECT_EQ(box.mAxes[2], Qorv::Vector3(0, 0, 1));

    Qorv::Matrix4 rotated = Qorv::Matrix4::IDENTITY;
    Qorv::MatrixRotateY(rotated, 1.5707963f);
    const Qorv::OrientedBox& turned = Place(rotated)->GetBox();
    // A quarter turn about Y takes the X axis to -Z; the unscaled row still has length 1, hence
    // half extent 0.5.
    EXPECT_NEAR(turned.mAxes[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(turned.mHalfExtents.x, 0.5f, 1e-6f);
}

TEST_F(OrientedBoxTest, AFlatBoxKeepsAZeroAxisInsteadOfDividingByZero)
{
    Qorv::Matrix4 flat = Qorv::Matrix4::IDENTITY;
    flat(1, 1) = 0.0f;
    const Qorv::OrientedBox& box = Place(flat)->GetBox();
    // A row of length 0 cannot be normalised, so axis and half extent both stay zero and the other
    // two axes are unaffected.
    EXPECT_EQ(box.mAxes[1], Qorv::Vector3(0, 0, 0));
    EXPECT_EQ(box.mHalfExtents, Qorv::Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(box.mAxes[2], Qorv::Vector3(0, 0, 1));
}

TEST_F(OrientedBoxTest, AnAssetAttachmentRecordMakesNoObject)
{
    void* object = CAssetAttachment::CreateOb();
    EXPECT_EQ(object, nullptr);
    // Post-stuff accepts the null that CreateOb returned and reports success, so such a record
    // does not count as a failed load.
    EXPECT_TRUE(CAssetAttachment::StaticPostStuff(object));
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
}

} // namespace

} // namespace QorvTest

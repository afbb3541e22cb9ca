// The layout containers: the cavity packer's sizes, parcels, fill and
// alignment, expanders and unpacking; fixed placements; the even grid (and a
// grid without cells); the layer widget's step in all three.
#include "engine/gui/GridWidget.h"
#include "engine/gui/LayerWidget.h"
#include "engine/gui/PackingWidget.h"
#include "engine/gui/PlacementWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "tests/engine/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using Qorv::GridWidget;
using Qorv::PackingWidget;
using Qorv::PlacementWidget;
using Qorv::Widget;
using QorvTest::TestLeaf;
using Pack = PackingWidget;

namespace {

struct LayoutWidgetTest : testing::Test
{
    // Members are built before the constructor body runs, so the fresh screen manager and the
    // TestLeaf label kind are in place when the layer kind is registered. gtest makes a new
    // fixture for each test, so these tests share no windows.
    QorvTest::ScreenManagerReset mScreens;

    LayoutWidgetTest()
    {
        Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypeLayer, &Qorv::LayerWidget::Create);
    }

    // Packs a TestLeaf and then gives it its size. That order works because the tests ask for
    // required space or a placement only afterwards. The cast relies on the label kind creating
    // TestLeaf. By default the leaf neither expands nor fills and sits at the top left of its
    // parcel.
    static TestLeaf* Packed(Pack& pack, float width, float height, Pack::PackSide side, bool expand = false,
                            Pack::PackFill fill = Pack::kFillNone, Pack::PackXAlign ax = Pack::kXAlignLeft,
                            Pack::PackYAlign ay = Pack::kYAlignTop)
    {
        auto* leaf =
            static_cast<TestLeaf*>(pack.CreatePackedChild(Widget::kTypeLabel, "leaf", side, fill, expand, ax, ay));
        leaf->SetWidth(width);
        leaf->SetHeight(height);
        return leaf;
    }
    static void ExpectPlaced(const Widget* widget, float x, float y, float width, float height)
    {
        // Checks the rectangle the child itself got, which may be smaller than the parcel or cell
        // it lies in. The widget's name in the message tells which child failed.
        float px, py, pw, ph;
        widget->GetPlacement(px, py, pw, ph);
        EXPECT_FLOAT_EQ(x, px) << widget->GetName();
        EXPECT_FLOAT_EQ(y, py) << widget->GetName();
        EXPECT_FLOAT_EQ(width, pw) << widget->GetName();
        EXPECT_FLOAT_EQ(height, ph) << widget->GetName();
    }
    static void ExpectParcel(const Pack& pack, const Widget* child, float x, float y, float width, float height)
    {
        // The parcel is the strip cut from the cavity for the child, before fill and alignment
        // place the child in it. A missing record ends this helper, not the calling test.
        const Pack::SPackRecord* record = pack.FindRecord(child);
        ASSERT_NE(nullptr, record);
        EXPECT_FLOAT_EQ(x, record->mfParcelX);
        EXPECT_FLOAT_EQ(y, record->mfParcelY);
        EXPECT_FLOAT_EQ(width, record->mfParcelWidth);
        EXPECT_FLOAT_EQ(height, record->mfParcelHeight);
    }
};

} // namespace

TEST_F(LayoutWidgetTest, SidePackedChildrenAddUpAlongTheirAxisAndOnlyFitBesideAcrossIt)
{
    // The two left children add their widths and the top one needs 100 beside them: 50 + 30 + 100
    // = 180. Across that axis the tallest counts, so the height is 40 and not a sum.
    Pack pack("pack");
    Packed(pack, 50, 40, Pack::kSideLeft);
    Packed(pack, 30, 20, Pack::kSideLeft);
    Packed(pack, 100, 20, Pack::kSideTop);
    float width, height;
    pack.GetRequiredSpace(width, height);
    EXPECT_FLOAT_EQ(180, width);
    EXPECT_FLOAT_EQ(40, height);

    // The larger of request and content is taken before the pads: 300 beats 180, and 2 x 5 makes
    // 310. No height is requested, so the content's 40 plus 2 x 2 gives 44.
    pack.SetWidth(300);
    pack.SetXPad(5);
    pack.SetYPad(2);
    pack.GetRequiredSpace(width, height);
    EXPECT_FLOAT_EQ(310, width) << "the requested width wins when larger, pads on both sides";
    EXPECT_FLOAT_EQ(44, height);
}

TEST_F(LayoutWidgetTest, TheCavityShrinksAsParcelsAreCutAndTheOnlyExpanderTakesTheSpareHeight)
{
    Pack pack("pack");
    TestLeaf* left = Packed(pack, 50, 40, Pack::kSideLeft);
    TestLeaf* top = Packed(pack, 60, 30, Pack::kSideTop);
    TestLeaf* bottom =
        Packed(pack, 20, 10, Pack::kSideBottom, true, Pack::kFillNone, Pack::kXAlignCentre, Pack::kYAlignBottom);
    // The packing side decides the axis: a child packed at the bottom expands in height, so it
    // counts as vertical only.
    EXPECT_EQ(1u, pack.GetVerticalExpanders());
    EXPECT_EQ(0u, pack.GetHorizontalExpanders());

    pack.UpdatePlacement(0, 0, 200, 100, 3);
    // The left child cuts a strip 50 wide over the full height, leaving 150 x 100. The top child
    // takes 30 of that height, and the bottom one gets its own 10 plus the spare 60.
    ExpectParcel(pack, left, 0, 0, 50, 100);
    ExpectParcel(pack, top, 50, 0, 150, 30);
    ExpectParcel(pack, bottom, 50, 30, 150, 70);
    ExpectPlaced(left, 0, 0, 50, 40);
    // Without fill the child keeps 20 x 10 in its parcel: centred at 50 + (150 - 20) / 2 = 115,
    // and at the bottom at 30 + 70 - 10 = 90.
    ExpectPlaced(bottom, 115, 90, 20, 10);
    EXPECT_EQ(4u, bottom->GetLayer());
    // The pack is on layer 3 and its children on 4. TestLeaf reports one more than its own layer
    // for its sprite, hence 5.
    EXPECT_EQ(5u, Qorv::ScreenManager::Instance().GetHighestLayerUsed()) << "the leaves draw one above theirs";
}

TEST_F(LayoutWidgetTest, FillAndAlignmentSizeAndPlaceAChildInItsParcel)
{
    // One child packed Top in a 100 x 60 cavity: its parcel is (0, 0, 100, 60) once it expands.
    struct
    {
        Pack::PackFill fill;
        Pack::PackXAlign ax;
        Pack::PackYAlign ay;
        float x, y, width, height;
    } cases[] = {
        {Pack::kFillNone, Pack::kXAlignLeft, Pack::kYAlignTop, 0, 0, 20, 10},
        {Pack::kFillNone, Pack::kXAlignCentre, Pack::kYAlignCentre, 40, 25, 20, 10},
        {Pack::kFillNone, Pack::kXAlignRight, Pack::kYAlignBottom, 80, 50, 20, 10},
        {Pack::kFillHorizontal, Pack::kXAlignRight, Pack::kYAlignBottom, 0, 50, 100, 10},
        {Pack::kFillVertical, Pack::kXAlignCentre, Pack::kYAlignBottom, 40, 0, 20, 60},
        {Pack::kFillBoth, Pack::kXAlignRight, Pack::kYAlignBottom, 0, 0, 100, 60},
    };
    for (const auto& c : cases)
    {
        Pack pack("pack");
        // Fill along an axis overrides the alignment on it. With horizontal fill the child is 100
        // wide and starts at 0 although it's aligned right, while its y still follows the bottom
        // alignment: 60 - 10 = 50.
        TestLeaf* child = Packed(pack, 20, 10, Pack::kSideTop, true, c.fill, c.ax, c.ay);
        pack.UpdatePlacement(0, 0, 100, 60, 0);
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " align " << c.ax << "," << c.ay);
        ExpectPlaced(child, c.x, c.y, c.width, c.height);
    }
}

TEST_F(LayoutWidgetTest, UnpackingAnExpanderLeavesTheSpareSpaceToTheOthers)
{
    Pack pack("pack");
    TestLeaf* a = Packed(pack, 20, 10, Pack::kSideLeft, true);
    TestLeaf* b = Packed(pack, 20, 10, Pack::kSideLeft, true);
    // The children ask for 40 of the 140, and the spare 100 is split evenly between the two
    // expanders: 20 + 50 = 70 each.
    pack.UpdatePlacement(0, 0, 140, 10, 0);
    ExpectParcel(pack, a, 0, 0, 70, 10);
    ExpectParcel(pack, b, 70, 0, 70, 10);

    // Unpacking removes the record and the expander count but not the child, so the pack now has
    // one packed child and two children. After the next layout b gets the whole 140.
    pack.Unpack(a);
    EXPECT_EQ(1u, pack.GetHorizontalExpanders());
    EXPECT_EQ(nullptr, pack.FindRecord(a));
    EXPECT_FALSE(a->IsMapped()) << "unpacked: unmapped";
    EXPECT_EQ(2u, pack.GetChildCount()) << "still a child";
    pack.UpdatePlacement(0, 0, 140, 10, 0);
    ExpectParcel(pack, b, 0, 0, 140, 10);

    pack.Unpack(a); // no record: nothing changes
    EXPECT_EQ(1u, pack.GetHorizontalExpanders());
    // Destroying a packed child has to take it out of the expander count too, or later layouts
    // would share spare space with a child that is gone. The one child left is a, which was
    // unpacked but never destroyed.
    pack.DestroyChild(b);
    EXPECT_EQ(0u, pack.GetHorizontalExpanders());
    EXPECT_EQ(1u, pack.GetChildCount());
    // No widget is created for this kind, so the call returns null. It asks for expansion, which
    // shows that the count is raised only once there is a child.
    EXPECT_EQ(nullptr, pack.CreatePackedChild(Widget::kTypeContainer, "abstract", Pack::kSideLeft, Pack::kFillNone,
                                              true, Pack::kXAlignLeft, Pack::kYAlignTop));
    EXPECT_EQ(0u, pack.GetHorizontalExpanders()) << "nothing packed, nothing counted";
}

TEST_F(LayoutWidgetTest, ALayerWidgetRaisesTheLayerOfTheChildrenAfterIt)
{
    // The assertion returns from the lambda alone: it prevents the null dereference, but the test
    // carries on.
    auto step = [](Widget* layerWidget, uint16_t by) {
        ASSERT_NE(nullptr, layerWidget);
        static_cast<Qorv::LayerWidget*>(layerWidget)->SetLayerStep(by);
    };
    // Packing: first at own + 1, a layer widget of step 1, second at own + 2, a step of 3, third at own + 5.
    Pack pack("pack");
    TestLeaf* first = Packed(pack, 10, 10, Pack::kSideLeft);
    step(pack.CreatePackedChild(Widget::kTypeLayer, "up", Pack::kSideLeft, Pack::kFillNone, false, Pack::kXAlignLeft,
                                Pack::kYAlignTop),
         1);
    TestLeaf* second = Packed(pack, 10, 10, Pack::kSideLeft);
    step(pack.CreatePackedChild(Widget::kTypeLayer, "up3", Pack::kSideLeft, Pack::kFillNone, false, Pack::kXAlignLeft,
                                Pack::kYAlignTop),
         3);
    TestLeaf* third = Packed(pack, 10, 10, Pack::kSideLeft);
    pack.UpdatePlacement(0, 0, 100, 100, 4);
    // The pack is placed on layer 4. Steps add up in packing order: 4 + 1 = 5, then + 1 = 6, then
    // + 3 = 9.
    EXPECT_EQ(5u, first->GetLayer());
    EXPECT_EQ(6u, second->GetLayer());
    EXPECT_EQ(9u, third->GetLayer());
    ExpectPlaced(second, 10, 0, 10, 10); // a layer widget takes no space

    PlacementWidget place("place");
    Widget* a = place.CreatePlacedChild(Widget::kTypeLabel, "a", 5, 6);
    step(place.CreatePlacedChild(Widget::kTypeLayer, "up", 0, 0), 1);
    Widget* b = place.CreatePlacedChild(Widget::kTypeLabel, "b", 7, 8);
    place.UpdatePlacement(0, 0, 100, 100, 4);
    EXPECT_EQ(5u, a->GetLayer());
    EXPECT_EQ(6u, b->GetLayer());

    GridWidget grid("grid");
    grid.SetDimensions(2, 1);
    Widget* c = grid.CreateGriddedChild(Widget::kTypeLabel, "c", 0, 0);
    // The layer widget shares cell (0, 0) with c, yet c stays on 5. The step follows the order of
    // creation, not the cell, and d, created later, gets 4 + 1 + 2 = 7.
    step(grid.CreateGriddedChild(Widget::kTypeLayer, "up", 0, 0), 2);
    Widget* d = grid.CreateGriddedChild(Widget::kTypeLabel, "d", 1, 0);
    grid.UpdatePlacement(0, 0, 100, 100, 4);
    EXPECT_EQ(5u, c->GetLayer());
    EXPECT_EQ(7u, d->GetLayer());
}

TEST_F(LayoutWidgetTest, PlacedChildrenSitAtTheirOffsetsAtTheirOwnSize)
{
    PlacementWidget place("place");
    place.SetWidth(120);
    place.SetHeight(80);
    place.SetXPad(10); // not counted: the placement widget asks for its requested size
    TestLeaf* child = static_cast<TestLeaf*>(place.CreatePlacedChild(Widget::kTypeLabel, "child", 15, 25));
    child->SetWidth(30);
    child->SetHeight(20);
    float width, height;
    place.GetRequiredSpace(width, height);
    EXPECT_FLOAT_EQ(120, width);
    EXPECT_FLOAT_EQ(80, height);

    place.UpdatePlacement(100, 50, 200, 150, 0);
    // The child's offset is added to the widget's corner, 100 + 15 and 50 + 25. Its size is its
    // own, and the x pad of 10 shifts nothing.
    ExpectPlaced(child, 115, 75, 30, 20);
    // Placing a child again replaces its offset, and the new position is checked after the next
    // UpdatePlacement.
    EXPECT_TRUE(place.Place(child, 0, 0));
    TestLeaf stranger("stranger");
    EXPECT_FALSE(place.Place(&stranger, 0, 0)) << "not its child";
    place.UpdatePlacement(100, 50, 200, 150, 0);
    ExpectPlaced(child, 100, 50, 30, 20);
    place.DestroyChild(child);
    EXPECT_EQ(nullptr, place.FindRecord(child));
    EXPECT_EQ(0u, place.GetChildCount());
}

TEST_F(LayoutWidgetTest, AGridSplitsItsPlacementEvenlyAndCentresEachChildInItsCell)
{
    GridWidget grid("grid");
    grid.SetDimensions(2, 2);
    TestLeaf* child = static_cast<TestLeaf*>(grid.CreateGriddedChild(Widget::kTypeLabel, "child", 1, 1));
    child->SetWidth(20);
    child->SetHeight(10);
    grid.UpdatePlacement(0, 0, 200, 100, 0);
    float x, y, width, height;
    ASSERT_TRUE(grid.GetCell(1, 1, x, y, width, height));
    EXPECT_FLOAT_EQ(100, x);
    EXPECT_FLOAT_EQ(50, y);
    EXPECT_FLOAT_EQ(100, width);
    EXPECT_FLOAT_EQ(50, height);
    // The child is centred in the 100 x 50 cell at (100, 50): 100 + (100 - 20) / 2 = 140 and 50 +
    // (50 - 10) / 2 = 70.
    ExpectPlaced(child, 140, 70, 20, 10);

    child->SetWidth(150); // wider than its cell: from the cell's corner
    grid.SetXPad(10);
    grid.UpdatePlacement(0, 0, 200, 100, 0);
    // Centring is dropped only on the axis that overflows. 150 doesn't fit in 100, so x is the
    // cell's 100 and not 75, while y stays centred at 70. The grid's pad doesn't move the cells.
    ExpectPlaced(child, 100, 70, 150, 10);
    // Columns are counted from 0, so 2 is the first index past the end of two columns.
    EXPECT_FALSE(grid.GetCell(2, 0, x, y, width, height));
}

TEST_F(LayoutWidgetTest, AGridWithoutColumnsOrRowsHasNoCellsAndShowsNoChild)
{
    // One zero is enough to leave no cells: {0, 2} has rows but no column. The first entry names
    // the pair type and the others are converted to it.
    for (auto dims : {std::pair<uint16_t, uint16_t>{0, 2}, {2, 0}, {0, 0}})
    {
        GridWidget grid("grid");
        grid.SetDimensions(dims.first, dims.second);
        TestLeaf* child = static_cast<TestLeaf*>(grid.CreateGriddedChild(Widget::kTypeLabel, "child", 0, 0));
        child->SetWidth(20);
        child->SetHeight(10);
        grid.UpdatePlacement(0, 0, 200, 100, 0);
        // Mapping and updating the grid afterwards gives it the chance to show the child; the
        // child has to stay unmapped, with an empty placement, although it asks for 20 x 10.
        grid.Map(true);
        grid.UpdateResources();
        ExpectPlaced(child, 0, 0, 0, 0);
        EXPECT_FALSE(child->IsMapped());
        float x, y, width, height;
        EXPECT_FALSE(grid.GetCell(0, 0, x, y, width, height));
    }
}

// The guide parameters: the stream's labels and their order, lookups by name
// tag, and which guide object answers.
#include "game/menus/CGuideParams.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/GuideParamsWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qorv::Tools::SGuideEntry;

// Adds a reader to the record fixture, so that a test can make guide parameters the way a level
// does, from a property list.
class GuideParamsTest : public QorvTest::ObjectRecordTest
{
protected:
    // Writes the entries with the tools' own list builder and reads them back as an object. The
    // caller owns the result and must destroy it; a failed read is checked there as null.
    static CGuideParams* Read(uint64_t id, const std::vector<SGuideEntry>& entries)
    {
        Qorv::Tools::SObjectRecord record{id, "CGuideParamsWii", "GuideParams", {}};
        record.List("CGuideParamsWii", Qorv::Tools::GuideParamsList(entries));
        return QorvTest::ReadObjectRecordAs<CGuideParams>(record);
    }
};

TEST_F(GuideParamsTest, TheStreamListsEachEntrysThreeLabelsWithFiftyBeforeFortyNine)
{
    // Each entry takes three places, name, text and image, so place = entry x 3 + 0, 1 or 2: 54
    // entries make 162 labels, the last at 53 x 3 + 2 = 161. The checks at 48, 49 and 50 pin the
    // stretch where the stream's order leaves the numeric one.
    const std::vector<QorvTest::Label> labels = QorvTest::ListedLabels(CGuideParamsWii::sPropertyList);
    ASSERT_EQ(162u, labels.size());
    EXPECT_EQ((QorvTest::Label{"Zapper Name Tag", QorvTest::PropertyType::kString}), labels[0]);
    EXPECT_EQ((QorvTest::Label{"Zapper Image", QorvTest::PropertyType::kEnum}), labels[2]);
    EXPECT_EQ("Sponsor A Text Tag", labels[48 * 3 + 1].first);
    EXPECT_EQ("Sponsor B Name Tag", labels[49 * 3].first);
    EXPECT_EQ("Mission Beacon Name Tag", labels[50 * 3].first);
    EXPECT_EQ("Completing a Mission Image", labels[161].first);
}

// The tools' writer and the class agree on every label: each entry reads back where it was written.
TEST_F(GuideParamsTest, EveryEntryReadsBackFromTheToolsList)
{
    std::vector<SGuideEntry> entries;
    // Tags are unique to their entry, so two entries swapped between writer and reader show up by
    // name. The image type repeats after five and could not show that alone.
    for (unsigned n = 0; n < CGuideParams::kHintCount; ++n)
        entries.push_back({n, "NAME_" + std::to_string(n), "TEXT_" + std::to_string(n), static_cast<int32_t>(n % 5)});
    CGuideParams* guide = Read(0x7100000001ull, entries);
    ASSERT_NE(nullptr, guide);
    for (unsigned n = 0; n < CGuideParams::kHintCount; ++n)
    {
        EXPECT_EQ("NAME_" + std::to_string(n), guide->GetHintNameTag(static_cast<int>(n))) << n;
        EXPECT_EQ("TEXT_" + std::to_string(n), guide->GetHintTextTag(static_cast<int>(n))) << n;
        EXPECT_EQ(static_cast<int>(n % 5), guide->GetHintImageType(static_cast<int>(n))) << n;
    }
    EXPECT_EQ(49u, guide->GetHintFromNameTag("NAME_49"));
    CGameObject::DestroyObject(guide);
    CGameObject::PurgeDeadObjects();
}

TEST_F(GuideParamsTest, NameTagsMatchExactlyAndAnEmptyTagNamesNoEntry)
{
    CGuideParams guide; // every tag empty
    // Two entries share a tag, to show that the search runs upwards and stops at the first. The
    // 40-letter tag is stored as 31 letters, so a lookup with 31 finds entry 5.
    guide.SetHintNameTag(3, "HINT_DISINTEGRATOR");
    guide.SetHintNameTag(4, "HINT_DISINTEGRATOR");
    guide.SetHintNameTag(5, std::string(40, 'x').c_str());
    // 54 is the entry count and doubles as the answer for "not found". An empty tag must give it
    // too, although the unset entries here hold empty tags that would compare equal.
    EXPECT_EQ(54u, guide.GetHintFromNameTag(""));
    EXPECT_EQ(54u, guide.GetHintFromNameTag(nullptr));
    EXPECT_EQ(3u, guide.GetHintFromNameTag("HINT_DISINTEGRATOR")) << "the first entry with it";
    EXPECT_EQ(54u, guide.GetHintFromNameTag("hint_disintegrator"));
    EXPECT_EQ(5u, guide.GetHintFromNameTag(std::string(31, 'x').c_str())) << "tags are cut to 31 characters";
    // One past the last entry, the same number a failed lookup returns, reads as image type 0, so
    // that answer can be passed on without a check.
    EXPECT_EQ(0, guide.GetHintImageType(54));
    EXPECT_EQ(0u, std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(guide.GetHintDisplayText(0))))
        << "an unset entry's text is empty";
}

// The instance is a single pointer, not a stack. Creating a guide replaces it, and destroying
// either one clears it, even when the newer guide is still alive; nothing falls back to the other.
TEST_F(GuideParamsTest, TheNewestGuideAnswersUntilAnyIsDestroyed)
{
    auto* older = new CGuideParams;
    auto* newer = new CGuideParamsWii;
    EXPECT_EQ(newer, CGuideParams::Instance());
    delete older;
    EXPECT_FALSE(CGuideParams::HasInstance());
    delete newer;
    EXPECT_EQ(nullptr, CGuideParams::Instance());
}

} // namespace

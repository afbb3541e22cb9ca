// The minimap: where a blip shows for an object's offset from the player,
// which enemies and landing zones it shows, how temporary blips fade out, its
// fixed pools of blips and followed groups, and that it listens to an object
// exactly while it holds a blip of it.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudSprite.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "game/hud/CMinimap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;

class MinimapDot : public CPlacedLocatable
{
public:
    explicit MinimapDot(const Vector3& pos = Vector3()) : mPos(pos) {}
    void GetProvidedPos(Vector3& pos) const override { pos = mPos; }
    Vector3 mPos;
};

const Vector3 kMinimapNorth(0.0f, 0.0f, 1.0f);
constexpr float kMinimapRadius = 50.0f;

class MinimapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        mpMap = std::make_unique<CMinimap>();
        mpMap->SetRadius(kMinimapRadius);
    }
    void TearDown() override { mpMap.reset(); }

    // One update from the origin looking north.
    void Look(CPlayer::EAvatarMode mode, float dt = 0.0f) { mpMap->UpdateBlips(dt, Vector3(), kMinimapNorth, mode); }
    const CMapBlip* Blip(CMapBlip::EBlipType type, const CLocatable* obj) const
    {
        for (unsigned int i = 0; i < mpMap->GetNumBlips(); ++i)
            if (mpMap->GetBlip(i).meType == type && mpMap->GetBlip(i).mpObject == obj)
                return &mpMap->GetBlip(i);
        return nullptr;
    }
    const CHudSprite& Sprite(CMapBlip::EBlipType type, const CLocatable* obj) const
    {
        return *Blip(type, obj)->mpSprite;
    }

    std::unique_ptr<CMinimap> mpMap;
};

TEST(MinimapNames, TypesAreFoundByTheirExactScriptName)
{
    EXPECT_EQ(5, CMapBlip::GetBlipTypeFromName("GORBO"));
    EXPECT_EQ(0, CMapBlip::GetBlipTypeFromName("LOCATION"));
    EXPECT_EQ(12, CMapBlip::GetBlipTypeFromName("P2_BEACON"));
    EXPECT_EQ(-1, CMapBlip::GetBlipTypeFromName("gorbo"));
    EXPECT_EQ(-1, CMapBlip::GetBlipTypeFromName("ANY"));
    EXPECT_EQ(-1, CMapBlip::GetBlipTypeFromName(nullptr));
}

TEST(MinimapNames, ItsListNamesEveryTypesImageLayerAndScaleInStreamOrder)
{
    QorvTest::StartGameOnce();
    using namespace QorvTest::PropertyType;
    std::vector<QorvTest::Label> labels = {{"Minimap Hud Element", kInstance},
                                           {"Minimap Sprite", kInstance},
                                           {"Minimap Radius Tweak", kFloat},
                                           {"Inside Range (Ground)", kFloat},
                                           {"Inside Range (UFO)", kFloat},
                                           {"Max Enemy Display Range (Ground)", kFloat},
                                           {"Max Enemy Display Range (UFO)", kFloat},
                                           {"Blip Sprite Bank", kInstance}};
    const char* const types[] = {"Location Blip", "Enemy Blip",   "Saucer Blip", "Mission Blip", "Side Mission Blip",
                                 "Gorbo Blip",    "LZone Blip",   "Boss Blip",   "Ally Blip",    "Shot Blip",
                                 "P1 Beacon",     "Neut. Beacon", "P2 Beacon"};
    const std::pair<const char*, uint32_t> rows[] = {{"Idx", kInt}, {"Layer", kInt}, {"Scale", kFloat}};
    for (const auto& row : rows)
        for (const char* type : types)
            labels.push_back({std::string(type) + " Sprite " + row.first, row.second});
    for (const char* label : {"LZ Fade Begin Distance", "LZ Fade End Distance", "Fade Begin Timer", "Fade Duration"})
        labels.push_back({label, kFloat});
    EXPECT_EQ(labels, QorvTest::ListedLabels(CMinimap::sPropertyList));
}

class MinimapLinkProbe : public CMinimap
{
public:
    using CMinimap::_onInit;
    using CMinimap::_onLink;
};

// Without its element or its disc a minimap refuses its link; with both its
// radius is half the disc's width plus the shared tweak, unless that sum is
// below 0.
TEST(MinimapLink, NeedsItsElementAndDiscAndTakesItsRadiusFromTheDisc)
{
    QorvTest::StartGameOnce();
    CHudElement element;
    CHudSprite disc;
    MinimapLinkProbe minimap;
    EXPECT_NE(0u, minimap._onLink());
    minimap.SetHudObjects(&element, &disc, nullptr);
    disc.SetScale(1.0f); // no bank: the size stays as set below
    QorvTest::SetPropertyTexts("CHudSprite", &disc, {{"Width", "80"}});
    const struct
    {
        const char* tweak;
        float radius;
    } cases[] = {{"0", 40.0f}, {"-4", 36.0f}, {"-40", 0.0f}, {"-41", 40.0f}};
    for (const auto& c : cases)
    {
        QorvTest::SetPropertyTexts("CMinimap", &minimap, {{"Minimap Radius Tweak", c.tweak}});
        ASSERT_EQ(0u, minimap._onInit());
        EXPECT_FLOAT_EQ(c.radius, minimap.GetRadius()) << c.tweak;
    }
    QorvTest::SetPropertyTexts("CMinimap", &minimap, {{"Minimap Radius Tweak", "0"}});
}

// Ahead is up and +x is left; within the inside range to scale, beyond it on
// the rim. The saucer sees 80 units to scale, the ground 30.
TEST_F(MinimapTest, BlipsArePlacedToScaleInsideTheRangeAndOnTheRimBeyondIt)
{
    struct Case
    {
        const char* what;
        CPlayer::EAvatarMode mode;
        Vector3 at;
        float x, y;
    };
    const Case cases[] = {
        {"saucer, 40 ahead: half the radius up", CPlayer::kAvatarModeUfo, {0, 0, 40}, 0.0f, -25.0f},
        {"on foot, 40 ahead: on the rim", CPlayer::kAvatarModeZeth, {0, 0, 40}, 0.0f, -50.0f},
        {"on foot, 15 east: left", CPlayer::kAvatarModeZeth, {15, 0, 0}, -25.0f, 0.0f},
        {"mech, 15 behind, high up: height ignored", CPlayer::kAvatarModeGorbo, {0, 90, -15}, 0.0f, 25.0f},
        {"on foot, 300 west: on the rim, right", CPlayer::kAvatarModeZeth, {-300, 0, 0}, 50.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MinimapDot dot(c.at);
        mpMap->AddBlip(CMapBlip::MISSION, &dot, false);
        Look(c.mode);
        EXPECT_NEAR(c.x, Sprite(CMapBlip::MISSION, &dot).GetX(), 1e-3f);
        EXPECT_NEAR(c.y, Sprite(CMapBlip::MISSION, &dot).GetY(), 1e-3f);
    }
    // Turned with the view: looking east, an object east is straight up.
    MinimapDot east(Vector3(10, 0, 0));
    mpMap->AddBlip(CMapBlip::SAUCER, &east, false);
    mpMap->UpdateBlips(0.0f, Vector3(), Vector3(3, 5, 0), CPlayer::kAvatarModeZeth);
    EXPECT_NEAR(0.0f, Sprite(CMapBlip::SAUCER, &east).GetX(), 1e-3f);
    EXPECT_NEAR(-10.0f * kMinimapRadius / 30.0f, Sprite(CMapBlip::SAUCER, &east).GetY(), 1e-3f);
}

// d + 2 above the display range hides an enemy, unless it is always shown.
TEST_F(MinimapTest, EnemiesShowWithinTheirRangeOrWhenAlwaysShown)
{
    MinimapDot at49(Vector3(0, 0, 49)), at48(Vector3(0, 0, 48)), far(Vector3(0, 0, 400));
    mpMap->AddBlip(CMapBlip::ENEMY, &at49, false);
    mpMap->AddBlip(CMapBlip::ENEMY, &at48, false);
    mpMap->AddBlip(CMapBlip::ENEMY, &far, true);
    Look(CPlayer::kAvatarModeZeth);
    EXPECT_FALSE(Sprite(CMapBlip::ENEMY, &at49).IsEnabled());
    EXPECT_TRUE(Sprite(CMapBlip::ENEMY, &at48).IsEnabled());
    EXPECT_TRUE(Sprite(CMapBlip::ENEMY, &far).IsEnabled());
    Look(CPlayer::kAvatarModeUfo);
    EXPECT_TRUE(Sprite(CMapBlip::ENEMY, &at49).IsEnabled()) << "the saucer sees enemies to 100";
    mpMap->SetAlwaysShow(&far, false);
    Look(CPlayer::kAvatarModeZeth);
    EXPECT_FALSE(Sprite(CMapBlip::ENEMY, &far).IsEnabled());
}

// Landing zones fade between 1 and 2 inside ranges; fade distances that are
// equal make a step, and no inside range leaves every blip on the rim.
TEST_F(MinimapTest, LandingZonesFadeWithDistance)
{
    struct Case
    {
        float begin, end, distance;
        int alpha;
    };
    const Case cases[] = {{1, 2, 30, 255},       {1, 2, 45, 127},       {1, 2, 60, 0},      {1, 2, 90, 0},
                          {1.5f, 1.5f, 44, 255}, {1.5f, 1.5f, 45, 255}, {1.5f, 1.5f, 46, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        mpMap->SetLandingZoneFade(c.begin, c.end);
        MinimapDot pad(Vector3(0, 0, c.distance));
        mpMap->AddBlip(CMapBlip::LANDING_ZONE, &pad, false);
        Look(CPlayer::kAvatarModeZeth);
        EXPECT_EQ(c.alpha, Sprite(CMapBlip::LANDING_ZONE, &pad).GetColor().a);
    }
    mpMap->SetRanges(0.0f, 0.0f, 50.0f, 100.0f);
    MinimapDot near(Vector3(0, 0, 1));
    mpMap->AddBlip(CMapBlip::MISSION, &near, false);
    Look(CPlayer::kAvatarModeZeth);
    EXPECT_NEAR(-kMinimapRadius, Sprite(CMapBlip::MISSION, &near).GetY(), 1e-3f);
}

// Opaque for the sustain, a linear fade over the release (the sustain's
// overshoot comes off it), then gone; a re-add restarts the whole cycle; a
// blip on the player sits at the centre and its time stands still.
TEST_F(MinimapTest, ATemporaryBlipStaysFadesAndGoes)
{
    MinimapDot shooter(Vector3(0, 0, 10));
    mpMap->AddTemporaryBlip(CMapBlip::ENEMYSHOT, 3.0f, 2.0f, &shooter, false);
    for (int step = 0; step < 29; ++step)
        Look(CPlayer::kAvatarModeZeth, 0.1f);
    EXPECT_EQ(255, Sprite(CMapBlip::ENEMYSHOT, &shooter).GetColor().a) << "2.9 s";
    Look(CPlayer::kAvatarModeZeth, 0.6f); // 0.5 s into the fade
    ASSERT_NE(nullptr, Blip(CMapBlip::ENEMYSHOT, &shooter));
    EXPECT_NEAR(1.5f, Blip(CMapBlip::ENEMYSHOT, &shooter)->mfReleaseLeft, 1e-4f);
    Look(CPlayer::kAvatarModeZeth, 0.5f);
    EXPECT_EQ(127, Sprite(CMapBlip::ENEMYSHOT, &shooter).GetColor().a) << "half way";

    mpMap->AddTemporaryBlip(CMapBlip::ENEMYSHOT, 3.0f, 2.0f, &shooter, false);
    EXPECT_EQ(255, Sprite(CMapBlip::ENEMYSHOT, &shooter).GetColor().a) << "restarted";
    Look(CPlayer::kAvatarModeZeth, 2.9f);
    Look(CPlayer::kAvatarModeZeth, 1.0f);
    EXPECT_EQ(1u, mpMap->GetNumBlips()) << "still fading";
    Look(CPlayer::kAvatarModeZeth, 1.2f);
    EXPECT_EQ(0u, mpMap->GetNumBlips()) << "the fade ran out";

    MinimapDot onPlayer;
    mpMap->AddTemporaryBlip(CMapBlip::ENEMYSHOT, 0.5f, 1.0f, &onPlayer, false);
    Look(CPlayer::kAvatarModeZeth, 10.0f);
    ASSERT_NE(nullptr, Blip(CMapBlip::ENEMYSHOT, &onPlayer));
    EXPECT_FLOAT_EQ(0.0f, Sprite(CMapBlip::ENEMYSHOT, &onPlayer).GetX());
    EXPECT_FLOAT_EQ(0.0f, Sprite(CMapBlip::ENEMYSHOT, &onPlayer).GetY());
    EXPECT_FLOAT_EQ(0.5f, Blip(CMapBlip::ENEMYSHOT, &onPlayer)->mfSustainLeft);

    // A permanent blip is not turned temporary.
    MinimapDot mission(Vector3(0, 0, 5));
    mpMap->AddBlip(CMapBlip::MISSION, &mission, false);
    mpMap->AddTemporaryBlip(CMapBlip::MISSION, 0.1f, 0.1f, &mission, false);
    Look(CPlayer::kAvatarModeZeth, 5.0f);
    EXPECT_TRUE(mpMap->ContainsBlip(CMapBlip::MISSION, &mission));
}

// A hundred blips at most; type 13 is never made.
TEST_F(MinimapTest, TheHundredAndFirstBlipIsNotMade)
{
    std::vector<std::unique_ptr<MinimapDot>> dots;
    for (int i = 0; i < 101; ++i)
    {
        dots.push_back(std::make_unique<MinimapDot>(Vector3(float(i), 0, 0)));
        mpMap->AddBlip(CMapBlip::ALLY, dots.back().get(), false);
    }
    EXPECT_EQ(CMinimap::kMaxBlips, mpMap->GetNumBlips());
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ALLY, dots.back().get()));
    mpMap->RemoveBlip(CMapBlip::ALLY, dots.front().get());
    mpMap->AddBlip(CMapBlip::ANY, dots.back().get(), false);
    EXPECT_EQ(CMinimap::kMaxBlips - 1, mpMap->GetNumBlips());
    mpMap->AddBlip(CMapBlip::ALLY, dots.back().get(), false);
    EXPECT_TRUE(mpMap->ContainsBlip(CMapBlip::ALLY, dots.back().get())) << "a freed slot is used again";
}

// An object keeps the minimap in its listener list while any blip of it is
// left, and not after: a minimap gone before the object must not be told.
TEST_F(MinimapTest, TheMinimapListensToAnObjectExactlyWhileItHoldsABlipOfIt)
{
    auto* dot = new MinimapDot(Vector3(1, 0, 1));
    mpMap->AddBlip(CMapBlip::ENEMY, dot, false);
    mpMap->AddBlip(CMapBlip::BOSS, dot, false);
    mpMap->RemoveBlip(CMapBlip::BOSS, dot);
    mpMap->RemoveBlip(CMapBlip::ANY, dot);
    EXPECT_EQ(0u, mpMap->GetNumBlips());
    mpMap.reset();
    delete dot; // would reach the destroyed minimap if it were still listed

    mpMap = std::make_unique<CMinimap>();
    auto* gone = new MinimapDot();
    mpMap->AddBlip(CMapBlip::ENEMY, gone, false);
    mpMap->AddTemporaryBlip(CMapBlip::ENEMYSHOT, 0.1f, 0.1f, gone, false);
    delete gone;
    EXPECT_EQ(0u, mpMap->GetNumBlips()) << "the destroyed object's blips go with it";
}

class MinimapGroupTest : public MinimapTest
{
protected:
    CObGroup* Group()
    {
        auto* group = new CObGroup();
        group->SetName("Squad");
        mGroups.push_back(group);
        return group;
    }
    MinimapDot* Dot(const Vector3& pos = Vector3())
    {
        mDots.push_back(std::make_unique<MinimapDot>(pos));
        return mDots.back().get();
    }
    // Groups go before their members, which they would otherwise still list.
    void TearDown() override
    {
        MinimapTest::TearDown();
        for (CObGroup* group : mGroups)
            CGameObject::DestroyObject(group);
        mGroups.clear();
        mDots.clear();
    }
    std::vector<CObGroup*> mGroups;
    std::vector<std::unique_ptr<MinimapDot>> mDots;
};

// A followed group's members get blips as they join; one that leaves loses
// every blip of any type; the group's end removes its record.
TEST_F(MinimapGroupTest, AFollowedGroupsMembersComeAndGo)
{
    CObGroup* group = Group();
    MinimapDot* first = Dot(Vector3(1, 0, 0));
    MinimapDot* second = Dot(Vector3(2, 0, 0));
    group->AddObject(first);
    mpMap->AddBlipsToGroup(CMapBlip::ENEMY, group, true);
    ASSERT_EQ(1u, mpMap->GetNumGroups());
    ASSERT_NE(nullptr, Blip(CMapBlip::ENEMY, first));
    EXPECT_TRUE(Blip(CMapBlip::ENEMY, first)->mbAlwaysShow);
    group->AddObject(second);
    EXPECT_TRUE(mpMap->ContainsBlip(CMapBlip::ENEMY, second)) << "a member that joins";
    mpMap->AddBlip(CMapBlip::BOSS, second, false);
    group->RemoveObject(second);
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ENEMY, second));
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::BOSS, second)) << "all its blips, whatever their type";

    mGroups.clear();
    CGameObject::DestroyObject(group);
    EXPECT_EQ(0u, mpMap->GetNumGroups());
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ENEMY, first));
}

// Sixteen groups are followed; a seventeenth still gives its members blips.
// Removing a group moves the last record into its place.
TEST_F(MinimapGroupTest, TheSeventeenthGroupIsNotFollowedButItsMembersGetBlips)
{
    CObGroup* groups[17];
    MinimapDot* members[17];
    for (int i = 0; i < 17; ++i)
    {
        groups[i] = Group();
        members[i] = Dot(Vector3(float(i), 0, 0));
        groups[i]->AddObject(members[i]);
        mpMap->AddBlipsToGroup(CMapBlip::ALLY, groups[i], false);
    }
    EXPECT_EQ(CMinimap::kMaxGroups, mpMap->GetNumGroups());
    EXPECT_TRUE(mpMap->ContainsBlip(CMapBlip::ALLY, members[16]));
    MinimapDot* late = Dot();
    groups[16]->AddObject(late);
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ALLY, late)) << "not followed";

    mpMap->RemoveBlipsFromGroup(CMapBlip::ANY, groups[3]);
    EXPECT_EQ(CMinimap::kMaxGroups - 1, mpMap->GetNumGroups());
    EXPECT_EQ(groups[15], mpMap->GetGroup(3).GetGroup()) << "the last record took its place";
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ALLY, members[3]));

    mpMap->Clear();
    EXPECT_EQ(0u, mpMap->GetNumGroups());
    EXPECT_EQ(0u, mpMap->GetNumBlips());
    groups[0]->AddObject(late);
    EXPECT_FALSE(mpMap->ContainsBlip(CMapBlip::ALLY, late)) << "no longer followed";
}

} // namespace

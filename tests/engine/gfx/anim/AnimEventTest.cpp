/*
 * Checks how animation event tracks are read, searched and dispatched. TrackBytes encodes a list
 * of events, ReadTrack runs the engine's reader over the bytes, and Window gathers what a time
 * window finds. Event names go through a shared CAnimEventIdStore, which the fixture sets up
 * before each test and flushes after it. The last test sends triggers through AnimEventManager to
 * callbacks registered by type.
 */
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "tools/lib/io/DiscBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Qorv::AnimEventManager;
using Qorv::AnimEventTrack;
using Qorv::AnimEventType;
using Qorv::CAnimEventIdStore;

struct SEvent
{
    float time;
    uint32_t type;
    std::string name;
};

// Layout: version and count, then for each event its time, type, name length and the name's bytes
// without a terminator. The first event's name length is therefore at byte 16 and its name at byte
// 20, offsets that DamagedTracksFailTheRead patches directly.
std::vector<uint8_t> TrackBytes(const std::vector<SEvent>& events, uint32_t version = 1)
{
    Qorv::Tools::DiscBytes out;
    out.PutU32(version);
    out.PutU32(static_cast<uint32_t>(events.size()));
    for (const SEvent& event : events)
    {
        out.PutF32(event.time);
        out.PutU32(event.type);
        out.PutU32(static_cast<uint32_t>(event.name.size()));
        out.PutBytes(event.name.data(), event.name.size());
    }
    return out.Bytes();
}

// Tracks are reference counted, so the smart pointer drops its reference instead of deleting the
// object.
struct TrackDeleter
{
    void operator()(AnimEventTrack* track) const { track->RemoveRef(); }
};
using TrackPtr = std::unique_ptr<AnimEventTrack, TrackDeleter>;

// The track is returned even when the read fails, so a partly read one is released in the same way
// as a good one.
std::pair<TrackPtr, bool> ReadTrack(std::vector<uint8_t> bytes)
{
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    TrackPtr track(AnimEventTrack::Create());
    const bool ok = track->Read(stream);
    return {std::move(track), ok};
}

// Every event in (lo, hi], as "name@time".
std::vector<std::string> Window(const AnimEventTrack& track, float lo, float hi)
{
    std::vector<std::string> found;
    AnimEventType type;
    char* name = nullptr;
    // CheckForEvent reports one event per call and moves the iterator on, so it must start at 0
    // and be kept between calls.
    int iterator = 0;
    // The number after the @ is the event's type, not its time: "Land" of type 0 at 2.0 becomes
    // "Land@0".
    while (track.CheckForEvent(lo, hi, type, name, iterator))
        found.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(type)));
    return found;
}

// A test's tracks are locals of its body, so they are released before TearDown flushes the name
// store they point into.
struct AnimEventTest : testing::Test
{
    void SetUp() override { CAnimEventIdStore::PreLoadStream(); }
    void TearDown() override { CAnimEventIdStore::FlushLevel(); }
};

TEST_F(AnimEventTest, WindowsExcludeTheirStartAndFindOutOfOrderEventsInStoredOrder)
{
    auto [track, ok] = ReadTrack(TrackBytes({{2.0f, 0, "Land"}, {1.0f, 1, "Dust"}, {1.5f, 2, "Swing"}}));
    ASSERT_TRUE(ok);
    // "Dust" at exactly 1.0 is left out and "Land" at exactly 2.0 is found, so back-to-back
    // windows report an event on their border once. "Land" comes before "Swing" because the order
    // is that of storage, not time.
    EXPECT_EQ(Window(*track, 1.0f, 2.0f), (std::vector<std::string>{"Land@0", "Swing@2"}));
    EXPECT_EQ(Window(*track, 0.0f, 2.0f), (std::vector<std::string>{"Land@0", "Dust@1", "Swing@2"}));
    EXPECT_TRUE(Window(*track, 2.0f, 3.0f).empty());

    auto [empty, emptyOk] = ReadTrack(TrackBytes({}));
    EXPECT_TRUE(emptyOk);
    EXPECT_TRUE(Window(*empty, -1.0f, 100.0f).empty());
}

TEST_F(AnimEventTest, EqualNamesShareOnePointerAndAFullStoreLeavesCopiesToTheirTracks)
{
    auto [first, ok1] = ReadTrack(TrackBytes({{0.5f, 0, "Step"}}));
    auto [second, ok2] = ReadTrack(TrackBytes({{0.7f, 1, "Step"}, {0.9f, 1, "Other"}}));
    ASSERT_TRUE(ok1 && ok2);
    EXPECT_EQ(first->GetEvent(0).mpName, second->GetEvent(0).mpName);
    EXPECT_EQ(CAnimEventIdStore::Instance()->Find("Step"), first->GetEvent(0).mpName);
    EXPECT_EQ(CAnimEventIdStore::Instance()->Find("step"), nullptr) << "case-sensitive";
    // Three events were read, but "Step" is stored once, which leaves two names.
    EXPECT_EQ(CAnimEventIdStore::Instance()->GetCount(), 2);

    std::vector<SEvent> many;
    // The store already holds two names, so this many new ones overfill it by two; the read still
    // succeeds and the count stops at the capacity.
    for (int i = 0; i < CAnimEventIdStore::kCapacity; ++i)
        many.push_back({0.1f, 0, "name" + std::to_string(i)});
    auto [full, okFull] = ReadTrack(TrackBytes(many));
    ASSERT_TRUE(okFull);
    EXPECT_EQ(CAnimEventIdStore::Instance()->GetCount(), CAnimEventIdStore::kCapacity);
    // Beyond the store: each event keeps (and its track frees) its own copy.
    auto [late, okLate] = ReadTrack(TrackBytes({{0.1f, 0, "late"}, {0.2f, 0, "late"}}));
    ASSERT_TRUE(okLate);
    EXPECT_STREQ(late->GetEvent(0).mpName, "late");
    // Equal names no longer share a pointer once the store is full, so names must not be compared
    // by address alone.
    EXPECT_NE(late->GetEvent(0).mpName, late->GetEvent(1).mpName);
    EXPECT_FALSE(CAnimEventIdStore::Instance()->InStore("late"));
}

TEST_F(AnimEventTest, DamagedTracksFailTheRead)
{
    // The count occupies bytes 4 to 7. With both patches it reads, high byte first, as 0x7F0000FF.
    std::vector<uint8_t> huge = TrackBytes({{0.5f, 0, "Step"}});
    huge[7] = 0xFF; // count 0x000000FF... beyond the one event there is
    huge[4] = 0x7F;
    std::vector<uint8_t> longName = TrackBytes({{0.5f, 0, "Step"}});
    longName[16] = 0x40; // name length far beyond the data
    // A wrong version, a huge count, an overlong name, and that same name with the data also cut
    // two bytes short. The index printed on failure tells which one was accepted.
    const std::vector<std::vector<uint8_t>> cases = {
        TrackBytes({{0.5f, 0, "Step"}}, 2),
        huge,
        longName,
        std::vector<uint8_t>(longName.begin(), longName.end() - 2),
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(ReadTrack(cases[i]).second) << i;
}

std::vector<std::pair<std::string, unsigned int>> gTriggered;

void Record(AnimEventType type, char* name, unsigned int instanceId)
{
    gTriggered.push_back({std::to_string(static_cast<int>(type)) + name, instanceId});
}

// Never registered; it lets the test unregister a callback that is not the installed one.
void Other(AnimEventType, char*, unsigned int)
{}

TEST_F(AnimEventTest, TriggersReachTheCallbackOfTheirTypeOnly)
{
    gTriggered.clear();
    char name[] = "Hit";
    AnimEventManager::RegisterForType(Qorv::kAnimEventEffect, Record);
    AnimEventManager::RegisterForType(static_cast<AnimEventType>(3), Record);
    AnimEventManager::Trigger(Qorv::kAnimEventEffect, name, 42);
    AnimEventManager::Trigger(Qorv::kAnimEventSound, name, 1);
    AnimEventManager::Trigger(static_cast<AnimEventType>(3), name, 2);
    // Unregistering a different callback must leave Record in place, so trigger 7 still arrives.
    // Trigger 8 comes after Record itself is removed and is lost.
    AnimEventManager::UnregisterForType(Qorv::kAnimEventEffect, Other);
    AnimEventManager::Trigger(Qorv::kAnimEventEffect, name, 7);
    AnimEventManager::UnregisterForType(Qorv::kAnimEventEffect, Record);
    AnimEventManager::Trigger(Qorv::kAnimEventEffect, name, 8);
    // Of the five triggers only 42 and 7 arrive: 1 has a type without a callback, and 2 has type
    // 3, for which registering Record had no effect.
    EXPECT_EQ(gTriggered, (std::vector<std::pair<std::string, unsigned int>>{{"1Hit", 42}, {"1Hit", 7}}));

    // A type-3 event is read and kept, but nothing receives it.
    auto [track, ok] = ReadTrack(TrackBytes({{1.0f, 3, "Odd"}}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Window(*track, 0.0f, 1.0f), (std::vector<std::string>{"Odd@3"}));
}

} // namespace

// Shell variables: values shared by handles, told to every handle of their
// context, living while bound; and the static key/value getters.
#include "engine/shell/Variable.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/shell/ShellData.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qorv::Shell::Variable;
using Qorv::Shell::VariableData;

// Passes itself as the callback's untyped context and logs its name when told, so the log shows
// both who was told and in which order. The tests declare the log and the listeners before the
// handles, so that handles are destroyed first and never hold a dangling listener.
struct SListener
{
    std::vector<std::string>* log;
    const char* name;
    static void Told(void* self)
    {
        auto* listener = static_cast<SListener*>(self);
        listener->log->push_back(listener->name);
    }
};

TEST(ShellVariableTest, EveryHandleIsToldInBindingOrderTheWriterIncluded)
{
    std::vector<std::string> log;
    SListener first{&log, "first"}, second{&log, "second"};
    // The third handle has no callback: it adds nothing to the log but still counts as a handle.
    Variable a(SListener::Told, &first), b(SListener::Told, &second), silent;
    ASSERT_TRUE(a.Register("volume_test", -1));
    ASSERT_TRUE(b.Register("volume_test", -1));
    ASSERT_TRUE(silent.Register("volume_test", -1));
    // The write goes through the second handle, yet the first is told first, because order follows
    // registration and not who wrote.
    b.SetIntegerValue(5);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    EXPECT_EQ(5, a.GetIntegerValue());
    EXPECT_EQ(VariableData::kTypeInteger, a.GetDataType());
    EXPECT_EQ(3u, a.GetData()->GetHandleCount());
    log.clear();
    // The static setter reaches the same shared value by its key, returns 1 because the key is
    // bound, and tells the handles just as a write through a handle does.
    EXPECT_EQ(1, Variable::SetIntegerValue("volume_test", 9));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    int value = 0;
    EXPECT_EQ(1, Variable::GetIntegerValue("volume_test", value));
    EXPECT_EQ(9, value);
}

TEST(ShellVariableTest, AValueLivesWhileBoundAndTheStaticsCreateNothing)
{
    // A marker value: the failed getter must leave it at 7 rather than write a zero.
    int value = 7;
    EXPECT_EQ(0, Variable::SetIntegerValue("missing", 3));
    EXPECT_EQ(0, Variable::GetIntegerValue("missing", value));
    EXPECT_EQ(7, value);
    // Shows that the failed set above did not create the variable on the way.
    EXPECT_EQ(nullptr, VariableData::Find("missing", -1));
    {
        Variable handle;
        ASSERT_TRUE(handle.Register("short_lived", -1));
        handle.SetIntegerValue(4);
        Variable again;
        ASSERT_TRUE(again.Register("short_lived", -1));
        // One of two handles lets go and the value 4 stays. The end of the scope drops the last
        // handle, and the variable goes with it.
        again.Unregister();
        EXPECT_EQ(4, handle.GetIntegerValue());
    }
    EXPECT_EQ(nullptr, VariableData::Find("short_lived", -1));
    Variable fresh;
    ASSERT_TRUE(fresh.Register("short_lived", -1));
    // The same key starts afresh, with no type and an integer value of 0 instead of the earlier 4.
    EXPECT_EQ(VariableData::kTypeNone, fresh.GetDataType());
    EXPECT_EQ(0, fresh.GetIntegerValue());
    EXPECT_FALSE(fresh.Register("bad_context", 4)) << "contexts are -1 and 0-3";
    // The handle was bound to "short_lived" before the refused call, so a failed Register also
    // gives up the old binding.
    EXPECT_FALSE(fresh.IsBound());
}

TEST(ShellVariableTest, StringBuffersAreReusedUntilTooShortAndIntegersFreeThem)
{
    Variable handle;
    ASSERT_TRUE(handle.Register("caption", -1));
    const std::u16string ten = u"0123456789", five = u"abcde", twenty = u"abcdefghijklmnopqrst";
    // The pointer refers to the string's own storage, so the strings are named locals that outlive
    // each call.
    auto units = [](const std::u16string& s) { return reinterpret_cast<const unsigned short*>(s.c_str()); };
    handle.SetStringValue(units(ten));
    const unsigned short* buffer = handle.GetStringValue();
    // Capacity counts characters without the terminator. Five characters then fit into the buffer
    // for ten, which keeps its address, while twenty force a buffer of 20.
    EXPECT_EQ(10, handle.GetData()->GetStringCapacity());
    handle.SetStringValue(units(five));
    EXPECT_EQ(buffer, handle.GetStringValue());
    EXPECT_EQ(five, std::u16string(reinterpret_cast<const char16_t*>(handle.GetStringValue())));
    handle.SetStringValue(units(twenty));
    EXPECT_EQ(20, handle.GetData()->GetStringCapacity());
    EXPECT_EQ(twenty, std::u16string(reinterpret_cast<const char16_t*>(Variable::GetVariableStringValue("caption"))));
    handle.SetIntegerValue(1);
    EXPECT_EQ(VariableData::kTypeInteger, handle.GetDataType());
    // Capacity -1 means there is no buffer, as opposed to an empty string in one.
    EXPECT_EQ(-1, handle.GetData()->GetStringCapacity());
    EXPECT_EQ(nullptr, handle.GetStringValue());
}

TEST(ShellVariableTest, LocalContextsHoldValuesOfTheirOwn)
{
    std::vector<std::string> log;
    SListener zeroListener{&log, "zero"};
    Variable global, zero(SListener::Told, &zeroListener), one;
    ASSERT_TRUE(global.Register("slider", -1));
    ASSERT_TRUE(zero.Register("slider", 0));
    ASSERT_TRUE(one.Register("slider", 1));
    global.SetIntegerValue(1);
    zero.SetIntegerValue(2);
    one.SetIntegerValue(3);
    EXPECT_EQ(1, global.GetIntegerValue());
    EXPECT_EQ(2, zero.GetIntegerValue());
    EXPECT_EQ(3, one.GetIntegerValue());
    // Only the write to context 0 reaches its listener; writes to the same key in contexts -1 and
    // 1 stay silent.
    EXPECT_EQ((std::vector<std::string>{"zero"}), log);
    int value = 0;
    // The static getter takes no context and reads the global one, -1, hence 1 and not 2 or 3.
    ASSERT_EQ(1, Variable::GetIntegerValue("slider", value));
    EXPECT_EQ(1, value);
}

// Numbers are read from the leading part of the text, so "42abc" gives 42. Text without a number
// gives 0, not the default: "none" returns 0 although 5 was offered. The default is used only when
// the key is absent.
TEST(ShellVariableTest, DictionaryGettersConvertLikeTheCLibrary)
{
    Qorv::Shell::VariableDictionary dictionary;
    ASSERT_TRUE(dictionary.Set("count", "42abc"));
    ASSERT_TRUE(dictionary.Set("scale", "0.5x"));
    ASSERT_TRUE(dictionary.Set("word", "none"));
    EXPECT_EQ(42u, dictionary.GetU32("count", 7));
    EXPECT_EQ(7u, dictionary.GetU32("Count", 7)) << "keys are case-sensitive";
    EXPECT_EQ(0, dictionary.GetS32("word", 5));
    EXPECT_FLOAT_EQ(0.5f, dictionary.GetF32("scale", 1.0f));
    EXPECT_STREQ("fallback", dictionary.GetString("missing", "fallback"));
    EXPECT_TRUE(dictionary.HasKey("word"));
    dictionary.Clear();
    EXPECT_FALSE(dictionary.HasKey("word"));
}

} // namespace

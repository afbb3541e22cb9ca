/*
 * Runs the tokenizer for property init strings over a table of inputs and compares its result,
 * token count and tokens with the row. A row that must fail is checked for its result alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/property/InitMacro.h"

using namespace Qorv;

namespace {

struct SCase
{
    const char* mpText;
    bool mbPipe;
    int miCapacity;
    bool mbResult;
    std::vector<std::string> mTokens;
};

TEST(InitMacroTest, SplitsInitStringsIntoTokens)
{
    const SCase cases[] = {
        {"RANGE(0, 0.5, 1)", false, 8, true, {"RANGE", "0", "0.5", "1"}},
        {"  DEFAULT(3)", false, 8, true, {"DEFAULT", "3"}},
        {"a|b|@c", true, 256, true, {"a", "b", "@c"}},
        {"a,b|c", true, 8, true, {"a,b", "c"}},
        {"a|b|", true, 8, true, {"a", "b"}},
        {"DEFINESTRING(8, \"x, (y)\")", false, 8, true, {"DEFINESTRING", "8", "x, (y)"}},
        {"F(\"a\\\",b\")", false, 8, true, {"F", "a\\\",b"}},
        {"V(1 ,2)", false, 8, true, {"V", "1 ", "2"}},
        {"word", false, 8, true, {"word"}},
        {"", false, 8, true, {""}},
        {"a,b,c", false, 2, false, {}},
        {"a", false, 0, false, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        // The text's length plus one for the terminator; it has to outlive the comparisons below,
        // which read the tokens through char pointers.
        std::string buffer(std::string(c.mpText).size() + 1, '\0');
        std::vector<char*> tokens(c.miCapacity > 0 ? c.miCapacity : 1);
        // Goes in as the capacity and comes back as the number of tokens: "a|b|" enters with 8 and
        // returns 2, as the trailing bar adds no empty token.
        int count = c.miCapacity;
        ASSERT_EQ(InitMacro_Tokenize(c.mpText, buffer.data(), tokens.data(), &count, c.mbPipe), c.mbResult);
        if (!c.mbResult)
            continue;
        ASSERT_EQ(count, static_cast<int>(c.mTokens.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::string(tokens[i]), c.mTokens[i]) << "token " << i;
    }
}

} // namespace

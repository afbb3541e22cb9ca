/*
 * Checks how a CLuaScript keeps its function name and answers class queries through GetAs.
 */
#include "framework/script/CLuaScript.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LuaScriptTest = QorvTest::ObjectModelTest;

TEST_F(LuaScriptTest, FunctionNamesAreCutTo63Characters)
{
    auto* script = new CLuaScript();
    EXPECT_STREQ(script->GetFunction(), "");
    // Seven characters over the limit: the first 63 are kept and the rest dropped.
    const std::string longName(70, 'g');
    script->SetFunction(longName.c_str());
    EXPECT_EQ(std::string(script->GetFunction()), longName.substr(0, 63));
    // A null name clears the stored one, leaving an empty text and not a null pointer.
    script->SetFunction(nullptr);
    EXPECT_STREQ(script->GetFunction(), "");
    EXPECT_EQ(script->GetAs(&CLuaScript::s_ClassInfo), script);
    EXPECT_EQ(script->GetAs(&CNamedObject::s_ClassInfo), static_cast<CNamedObject*>(script));
    CGameObject::DestroyObject(script);
}

} // namespace

// Every enum property of every registered class declares the values it admits,
// so that level data outside them is refused, or taken as read where the class
// gives every other value a meaning, never by oversight.
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "tests/support/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using SNamedList = std::pair<const char*, Qorv::PropertyList*>;

// "list / property" for each enum property that declares no values.
std::vector<std::string> UndeclaredEnums(const std::vector<SNamedList>& lists)
{
    std::vector<std::string> found;
    for (const SNamedList& named : lists)
    {
        // GetNextProperty takes no argument, so the walk's position is not held by this loop. Do
        // not start a second walk of the same list inside the body.
        for (Qorv::Property* p = named.second->GetFirstProperty(); p; p = named.second->GetNextProperty())
        {
            if (p->GetType() == Qorv::kPropertyTypeEnum && !p->DeclaresValues())
                found.push_back(std::string(named.first) + " / " + p->GetName());
        }
    }
    return found;
}

std::vector<SNamedList> RegisteredLists()
{
    std::vector<SNamedList> lists;
    for (Qorv::PropertyListRegistrant* r = Qorv::PropertyListRegistrar::GetRegistrationList(); r;
         r = r->GetNextRegistrant())
    {
        // A registrant can come without a list. Those are left out here because UndeclaredEnums
        // dereferences each list unchecked.
        if (r->GetList())
            lists.emplace_back(r->GetName(), r->GetList());
    }
    return lists;
}

// Only the offsets of these fields are used; the test never makes an object of this type.
struct SThing
{
    int32_t miShape = 0;
    int32_t miMode = 0;
    int32_t miCount = 0;
    int32_t miLayer = 0;
};

// Proves the walk itself, since a walk that found nothing would let the test of the registered
// classes pass for nothing.
TEST(EnumDeclarations, TheWalkNamesEachEnumRegisteredWithoutItsValues)
{
    static const int32_t kLayers[] = {0, 2, 5};
    Qorv::PropertyList list;
    ASSERT_NE(nullptr, list.AddNewEnumProperty("Shape", offsetof(SThing, miShape), Qorv::PropertyValues::Count(2)));
    // Added through the general call, this enum gets no values and must be reported. The int after
    // it declares none either, but its type keeps it out.
    ASSERT_NE(nullptr, list.AddNewProperty(Qorv::kPropertyTypeEnum, "Mode", offsetof(SThing, miMode)));
    ASSERT_NE(nullptr, list.AddNewProperty(Qorv::kPropertyTypeInt, "Count", offsetof(SThing, miCount)));
    const Qorv::PropertyList::SField rows[] = {
        Qorv::PropertyList::SField::Enum("Layer", offsetof(SThing, miLayer), Qorv::PropertyValues::List(kLayers)),
    };
    ASSERT_TRUE(list.AddNewProperties(rows));
    // An empty declaration declares nothing.
    Qorv::PropertyList empty;
    ASSERT_NE(nullptr, empty.AddNewEnumProperty("Shape", 0, Qorv::PropertyValues::Count(0)));

    // The comparison is exact and follows list order, so it also shows that Shape, Count and Layer
    // of the first list were not reported.
    EXPECT_EQ((std::vector<std::string>{"CThing / Mode", "CEmpty / Shape"}),
              UndeclaredEnums({{"CThing", &list}, {"CEmpty", &empty}}));
}

TEST(EnumDeclarations, EveryRegisteredEnumDeclaresItsValues)
{
    QorvTest::InitStreamPropertyTypes();
    const std::vector<SNamedList> lists = RegisteredLists();
    // With no lists the check below would pass without looking at anything.
    ASSERT_FALSE(lists.empty());
    // All offenders go into one message, so a single run names every property that needs a
    // declaration.
    std::string named;
    for (const std::string& undeclared : UndeclaredEnums(lists))
        named += "\n  " + undeclared;
    EXPECT_TRUE(named.empty()) << "enum properties that declare no values:" << named;
}

} // namespace


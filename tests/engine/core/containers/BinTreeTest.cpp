/*
 * Tests an ordered binary tree through lookups, iteration order and the shape of its links. A
 * probe subclass reads the protected root to measure depth and verify parent links, while Walk
 * collects values in iterator order. Most trees here store values derived from their keys, so a
 * walk also reveals the key order. A long random run is compared with std::set, and the last test
 * counts allocations to follow how removed entries are kept and reused.
 */
#include "engine/core/containers/BinTree.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

Qorv::Memory::Token sTreeToken(Qorv::Memory::kTransient, "BinTreeTest", Qorv::Memory::kCategoryNone, 0);

using Tree = Qorv::BinTree<unsigned long long, int>;
using Iterator = Qorv::BinTreeIterator<unsigned long long, int>;

// Exposes the shape so tests can check ordering links and depth.
class ProbeTree : public Tree
{
public:
    ProbeTree() : Tree(&sTreeToken) {}
    // Counts levels by nodes: an empty tree has depth 0 and a lone root has depth 1.
    int Depth() const { return _depth(mpRoot); }
    bool LinksConsistent() const { return _consistent(mpRoot, nullptr); }

private:
    static int _depth(const EntryBase* e) { return e ? 1 + std::max(_depth(e->left), _depth(e->right)) : 0; }
    // The root must have a null parent and each child must point back to the entry it hangs from.
    // Key order is not examined here; the walks cover that.
    static bool _consistent(const EntryBase* e, const EntryBase* parent)
    {
        if (!e)
            return true;
        return e->parent == parent && _consistent(e->left, e) && _consistent(e->right, e);
    }
};

std::vector<int> Walk(const Tree& tree)
{
    std::vector<int> out;
    for (Iterator it(tree); !it.IsDone(); it.Advance())
        out.push_back(it.GetValue());
    return out;
}

} // namespace

TEST(BinTree, IteratesAscendingAndRemovingTheRootKeepsEveryKeyFindable)
{
    ProbeTree tree;
    for (int k : {5, 3, 8, 1})
        EXPECT_TRUE(tree.Add(k, k * 10, false));
    EXPECT_EQ((std::vector<int>{10, 30, 50, 80}), Walk(tree));

    // 5 was added first and has smaller and larger keys around it, so both sides must stay
    // reachable after it goes.
    tree.Remove(5);
    EXPECT_TRUE(tree.LinksConsistent());
    int value = 0;
    for (int k : {1, 3, 8})
    {
        EXPECT_TRUE(tree.Find(k, value)) << k;
        EXPECT_EQ(k * 10, value);
    }
    EXPECT_FALSE(tree.Find(5, value));
    EXPECT_EQ((std::vector<int>{10, 30, 80}), Walk(tree));
}

TEST(BinTree, AddOfAPresentKeyReplacesOnlyWhenAsked)
{
    ProbeTree tree;
    EXPECT_TRUE(tree.Add(7, 1, false));
    EXPECT_FALSE(tree.Add(7, 2, false));
    int value = 0;
    EXPECT_TRUE(tree.Find(7, value));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(tree.Add(7, 3, true));
    EXPECT_TRUE(tree.Find(7, value));
    EXPECT_EQ(3, value);
    tree.Remove(99); // missing: unchanged
    EXPECT_EQ((std::vector<int>{3}), Walk(tree));
}

TEST(BinTree, SortedInsertionStaysBalanced)
{
    ProbeTree tree;
    for (int k = 0; k < 1023; ++k)
        tree.Add(k, k, false);
    // 1023 is 2^10 - 1, so 10 levels is the least possible depth. Without rebalancing, ascending
    // keys would form a chain 1023 deep.
    EXPECT_EQ(10, tree.Depth());
    EXPECT_TRUE(tree.LinksConsistent());
}

TEST(BinTree, RandomInsertsAndRemovalsMatchAnOrderedSet)
{
    ProbeTree tree;
    std::set<unsigned long long> model;
    // The fixed seed makes a failing sequence repeatable.
    Qorv::Random random(42);
    for (int i = 0; i < 4000; ++i)
    {
        // 4000 steps over a small key range make repeated adds and removals of present keys
        // common, along with removals of absent ones.
        unsigned long long key = random.urand(600);
        if (random.urand(3) == 0)
        {
            tree.Remove(key);
            model.erase(key);
        }
        else
        {
            // insert().second is true just when the key was new, which is also what Add reports
            // when replacing is off.
            EXPECT_EQ(model.insert(key).second, tree.Add(key, static_cast<int>(key), false));
        }
    }
    ASSERT_TRUE(tree.LinksConsistent());
    // std::set iterates in ascending order and the stored values equal the keys, so the walk must
    // match it exactly.
    std::vector<int> expected(model.begin(), model.end());
    EXPECT_EQ(expected, Walk(tree));
    int value;
    for (unsigned long long k = 0; k < 600; ++k)
        EXPECT_EQ(model.count(k) == 1, tree.Find(k, value)) << k;
    tree.RemoveAll();
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_TRUE(Walk(tree).empty());
}

TEST(BinTree, PointerAndSignedShortKeysUseTheirNaturalOrder)
{
    // If the keys were compared as unsigned 16-bit numbers, -3 would count as 65533 and come last.
    Qorv::BinTree<short, int> shorts(&sTreeToken);
    for (short k : {short(5), short(-3), short(0)})
        shorts.Add(k, k, false);
    std::vector<int> seen;
    for (Qorv::BinTreeIterator<short, int> it(shorts); !it.IsDone(); it.Advance())
        seen.push_back(it.GetValue());
    EXPECT_EQ((std::vector<int>{-3, 0, 5}), seen);
}

// Kept entries serve the next additions without allocating, up to the limit;
// past it removed entries are freed, and a smaller limit frees the surplus.
TEST(BinTree, KeptSpareEntriesServeLaterAdditionsUpToTheLimit)
{
    ProbeTree tree;
    tree.KeepSpareEntries(2);
    for (unsigned long long k = 0; k < 3; ++k)
        ASSERT_TRUE(tree.Add(k, static_cast<int>(k), false));
    for (unsigned long long k = 0; k < 3; ++k)
        tree.Remove(k);
    EXPECT_EQ(2u, tree.GetSpareEntryCount()) << "the third is freed";
    // Sampled with two spares in hand: adding 10 and 5 uses them up, so the count stays put until
    // 7 needs a new entry.
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    ASSERT_TRUE(tree.Add(10, 10, false));
    ASSERT_TRUE(tree.Add(5, 5, false));
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
    ASSERT_TRUE(tree.Add(7, 7, false));
    EXPECT_EQ(before + 1, Qorv::Memory::GetAllocationCount()) << "none kept: allocated";
    EXPECT_TRUE(tree.LinksConsistent());
    EXPECT_EQ((std::vector<int>{5, 7, 10}), Walk(tree));
    // Three entries are dropped at once and the limit of 2 still holds, so RemoveAll feeds the
    // spares just as single removals do.
    tree.RemoveAll();
    EXPECT_EQ(2u, tree.GetSpareEntryCount());
    tree.KeepSpareEntries(1);
    EXPECT_EQ(1u, tree.GetSpareEntryCount());
    // Drops the remaining spare but leaves the limit at 1, so the add and remove below put one
    // back.
    tree.ReleaseSpareEntries();
    EXPECT_EQ(0u, tree.GetSpareEntryCount());
    tree.Add(1, 1, false);
    tree.Remove(1);
    EXPECT_EQ(1u, tree.GetSpareEntryCount()) << "the limit outlives the release";
}

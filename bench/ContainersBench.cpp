// Container and maths figures, each beside a standard-library or plain-loop
// baseline measured in the same run.
#include "engine/core/containers/BinTree.h"
#include "engine/core/containers/HashTable.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Vector3.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Every engine container here that allocates is given this one token: the entry allocators, the
// trees and the node pool.
Qorv::Memory::Token sBenchToken(Qorv::Memory::kTransient, "Bench", Qorv::Memory::kCategoryNone, 0);
constexpr int kNames = 5000;

// Built on the first call and kept for the life of the program, so the name benchmarks share the
// same keys and the c_str() pointers handed to the engine containers stay good. Nothing may change
// the vector once it is filled.
const std::vector<std::string>& Names()
{
    static std::vector<std::string> names = [] {
        std::vector<std::string> v;
        char buf[48];
        for (int i = 0; i < kNames; ++i)
        {
            // No two names are equal: 7919 shares no factor with 100000, so the number repeats
            // only after 100,000 steps. i = 1 gives Level01_Object_07919; i = 13, from 102947,
            // gives Level13_Object_02947.
            std::snprintf(buf, sizeof buf, "Level%02d_Object_%05d", i % 37, (i * 7919) % 100000);
            v.push_back(buf);
        }
        return v;
    }();
    return names;
}

// A table sized for the names it holds, as std::unordered_map sizes itself;
// and the 1,024 buckets of the object registry, which holds any number.
using NameTable = Qorv::HashTable<const char*, int, 5003>;
using RegistryTable = Qorv::HashTable<const char*, int, 1024>;
using NameTree = Qorv::BinTree<const char*, int>;

// How an engine container is keyed: names by their text, ids as they are.
const char* _engineKey(const std::string& name)
{
    return name.c_str();
}

unsigned long long _engineKey(unsigned long long id)
{
    return id;
}

// Fills an engine table or tree with every key, then looks every key up.
template <class TContainer, class TKey>
void _findEveryKey(benchmark::State& state, TContainer& container, const std::vector<TKey>& keys)
{
    // Filling comes before the timed loop, so only lookups are measured. keys must hold at least
    // kNames entries.
    for (int i = 0; i < kNames; ++i)
        container.Add(_engineKey(keys[i]), i, false);
    for (auto _ : state)
    {
        // With every key found, sum is 0 + 1 + ... + 4999 = 12,497,500, which fits an int. v
        // counts only when Find returns true, so a value left from the previous key is not added
        // again.
        int sum = 0, v = 0;
        for (const auto& key : keys)
            sum += container.Find(_engineKey(key), v) ? v : 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// The same with a standard-library map, the baseline.
template <class TMap, class TKey>
void _stdFindEveryKey(benchmark::State& state, const std::vector<TKey>& keys)
{
    TMap map;
    // For names the map holds std::string copies, while the engine containers are handed bare
    // character pointers.
    for (int i = 0; i < kNames; ++i)
        map.emplace(keys[i], i);
    for (auto _ : state)
    {
        int sum = 0;
        for (const auto& key : keys)
        {
            auto it = map.find(key);
            sum += it != map.end() ? it->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_HashTableFind(benchmark::State& state)
{
    // The table is given the allocator's address, so the allocator is declared first and destroyed
    // last.
    Qorv::HashTableEntryAllocator<NameTable::Entry> allocator(&sBenchToken);
    NameTable table(&allocator);
    _findEveryKey(state, table, Names());
}
BENCHMARK(BM_HashTableFind);

// 5,000 names over 1,024 buckets is about 4.9 to a bucket on average, against about one in
// NameTable.
void BM_HashTableFindRegistryBuckets(benchmark::State& state)
{
    Qorv::HashTableEntryAllocator<RegistryTable::Entry> allocator(&sBenchToken);
    RegistryTable table(&allocator);
    _findEveryKey(state, table, Names());
}
BENCHMARK(BM_HashTableFindRegistryBuckets);

void BM_StdUnorderedMapFind(benchmark::State& state)
{
    _stdFindEveryKey<std::unordered_map<std::string, int>>(state, Names());
}
BENCHMARK(BM_StdUnorderedMapFind);

void BM_BinTreeFindByName(benchmark::State& state)
{
    NameTree tree(&sBenchToken);
    _findEveryKey(state, tree, Names());
}
BENCHMARK(BM_BinTreeFindByName);

void BM_StdMapFindByName(benchmark::State& state)
{
    _stdFindEveryKey<std::map<std::string, int>>(state, Names());
}
BENCHMARK(BM_StdMapFindByName);

std::vector<unsigned long long> Ids()
{
    std::vector<unsigned long long> ids;
    // The multiplier is odd, so the products stay distinct modulo 2^64, and the wrap-around
    // scatters their order: the second id, 0x3C6EF372FE94F82A, is below the first. The trees are
    // therefore not fed ascending keys.
    for (int i = 0; i < kNames; ++i)
        ids.push_back(0x9E3779B97F4A7C15ull * static_cast<unsigned long long>(i + 1));
    return ids;
}

void BM_BinTreeFindById(benchmark::State& state)
{
    Qorv::BinTree<unsigned long long, int> tree(&sBenchToken);
    _findEveryKey(state, tree, Ids());
}
BENCHMARK(BM_BinTreeFindById);

void BM_StdMapFindById(benchmark::State& state)
{
    _stdFindEveryKey<std::map<unsigned long long, int>>(state, Ids());
}
BENCHMARK(BM_StdMapFindById);

// Read in rows of four, the last column is 0, 0, 0, 1 and the last row carries the translation (k,
// 2, 3).
Qorv::Matrix4 SomeMatrix(float k)
{
    return Qorv::Matrix4(1 + k, 0.1f, 0.2f, 0, 0.3f, 1 - k, 0.4f, 0, 0.5f, 0.6f, 1, 0, k, 2, 3, 1);
}

void BM_MatrixMult(benchmark::State& state)
{
    Qorv::Matrix4 a = SomeMatrix(0.1f), b = SomeMatrix(0.2f), out;
    for (auto _ : state)
    {
        // Makes the compiler assume that a may have changed, so the product cannot be worked out
        // once and moved out of the loop.
        benchmark::DoNotOptimize(a);
        Qorv::MatrixMult(out, a, b);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixMult);

// Baseline: the same product written as a plain loop over float arrays.
void BM_PlainLoopMatrixMult(benchmark::State& state)
{
    Qorv::Matrix4 ma = SomeMatrix(0.1f), mb = SomeMatrix(0.2f);
    float a[16], b[16], out[16];
    for (int i = 0; i < 16; ++i)
    {
        a[i] = ma.m[i];
        b[i] = mb.m[i];
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        // Each element is row r of a times column c of b: r = 1, c = 2 gives out[6] = a[4] * b[2]
        // + a[5] * b[6] + a[6] * b[10] + a[7] * b[14].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[4 * r + c] =
                    a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainLoopMatrixMult);

void BM_MatrixInverse4x4(benchmark::State& state)
{
    // This matrix has an inverse: with k = 0.1 the upper 3x3 part has determinant 0.726 - 0.01 -
    // 0.054 = 0.662.
    Qorv::Matrix4 a = SomeMatrix(0.1f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Qorv::MatrixInverse4x4(out, a);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixInverse4x4);

constexpr int kBatch = 1024;

void BM_TransformPointBatch(benchmark::State& state)
{
    std::vector<Qorv::Vector3> in(kBatch), out(kBatch);
    for (int i = 0; i < kBatch; ++i)
        in[i] = Qorv::Vector3(float(i), float(i) * 0.5f, -float(i));
    Qorv::Matrix4 m = SomeMatrix(0.3f);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            Qorv::MatrixTransformPoint(out[i], in[i], m);
        // Exposes the output array, so the writes to it must really happen.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TransformPointBatch);

// Baseline: a copy of the same batch, the memory traffic alone.
void BM_CopyPointBatch(benchmark::State& state)
{
    std::vector<Qorv::Vector3> in(kBatch), out(kBatch);
    for (int i = 0; i < kBatch; ++i)
        in[i] = Qorv::Vector3(float(i), float(i) * 0.5f, -float(i));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in.data());
        for (int i = 0; i < kBatch; ++i)
            out[i] = in[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CopyPointBatch);

using IntNode = Qorv::LinkedList<int>::Node;

void BM_PooledListPushPop(benchmark::State& state)
{
    Qorv::AllocationList<IntNode> pool(5000, &sBenchToken);
    Qorv::LinkedList<int> list(&pool);
    int value = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            list.PushBack(&value);
        // Empties the list, so each iteration starts with none of the pool's nodes in use. The
        // loop stops at the first false result, which is why the pushed pointer must not be null.
        while (list.PopFront())
        {}
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PooledListPushPop);

// Baseline: the same nodes from the host heap.
void BM_MallocListPushPop(benchmark::State& state)
{
    int value = 0;
    std::vector<IntNode*> nodes(1000);
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            nodes[i] = static_cast<IntNode*>(std::malloc(sizeof(IntNode)));
            nodes[i]->data = &value;
        }
        // Keeps the compiler from removing the malloc and free pairs. The nodes are held in an
        // array and not linked, and are freed in the order they were allocated, as PopFront takes
        // them.
        benchmark::DoNotOptimize(nodes.data());
        for (int i = 0; i < 1000; ++i)
            std::free(nodes[i]);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MallocListPushPop);

struct SortItem
{
    int value;
    Qorv::ListNode node;
};

// The casts hold only for the address of a whole SortItem, which is what SetData stores. node is
// not the first member, so a node's own address would read the wrong value.
bool LessSortItem(const void* a, const void* b)
{
    return static_cast<const SortItem*>(a)->value < static_cast<const SortItem*>(b)->value;
}

// The sort on an already sorted list of 10,000 nodes: the input a
// first-node-pivot quicksort turns quadratic on.
void BM_InlineListSortSorted(benchmark::State& state)
{
    // Sized once and never grown: the list links nodes that live inside the items, and a
    // reallocation would leave it with stale addresses.
    std::vector<SortItem> items(10000);
    Qorv::InlineList list;
    for (int i = 0; i < 10000; ++i)
    {
        items[i].value = i;
        items[i].node.SetData(&items[i]);
        list.PushBack(&items[i].node);
    }
    // Sorting leaves the list in ascending order, so every iteration gets the same sorted input.
    for (auto _ : state)
        list.Sort(LessSortItem, LessSortItem);
    state.SetItemsProcessed(state.iterations() * 10000);
    list.Clear();
}
BENCHMARK(BM_InlineListSortSorted);

} // namespace

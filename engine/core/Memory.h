#pragma once
// Memory tokens and the allocation entry points. Code never names a region: it
// allocates with a token that says how long the memory lives and what it is
// for, and the game's region-select callback maps the token to a region.
#include <cstddef>
#include <cstdint>

namespace Qorv {
namespace Memory {

enum EDuration : uint32_t {
    kPermanent = 0, // lives for the whole run
    kScope = 1,     // lives as long as the current scope (run or level)
    kTemporary = 2, // short-lived, from the top of scratch memory
    kTransient = 3, // short-lived
};

enum : uint32_t {
    kCategoryNone = 0xFFFFFFFFu,
    kCategoryScopeDefault = 0xFFFFFFFEu, // treated as duration 1
    kCategoryGraphics = 2,
    kCategoryScripts = 100,
    kCategoryPhysics = 101,
};

enum : uint32_t { kTokenFlagCPU = 0x1 };

// Names the owner of an allocation. Usually a static object; the name is not
// stored.
class Token {
public:
    constexpr Token(EDuration duration, const char* name, uint32_t category, uint32_t flags)
        : meDuration(duration), muCategory(category), muFlags(flags)
    {
        (void)name;
    }

    EDuration Duration() const { return meDuration; }
    uint32_t Category() const { return muCategory; }
    uint32_t Flags() const { return muFlags; }

private:
    EDuration meDuration;
    uint32_t muCategory;
    uint32_t muFlags;
};

extern Token DefaultToken;     // {transient, scope-default category, no flags}
extern Token NewToken;         // class-level operator new (same value as DefaultToken)
extern Token ThreadStackToken; // "ThreadStack" {temporary, no category, no flags}

// Alignment that asks for the region's default.
constexpr uint32_t kDefaultAlignment = 0xFFFFFFFFu;

// Returns null when the selected region has no room or no region is selected.
void* Malloc(unsigned long size, Token* token, uint32_t alignment = kDefaultAlignment);
void* Realloc(void* block, unsigned long size, Token* token, uint32_t alignment = kDefaultAlignment);
// Null is ignored.
void Free(void* block);

} // namespace Memory
} // namespace Qorv

// Gives a class a token-based operator new and delete (the global ones are not
// replaced, so host libraries never allocate from the game's regions):
//
//     class Foo
//     {
//     public:
//         QORV_TOKEN_NEW(&Qorv::Memory::NewToken)
//     };
//     Foo* a = new Foo;          // from the class token, 16-byte aligned
//     Foo* b = new (token) Foo;  // from the given token
//     delete a;                  // Memory::Free
//
// The operators are noexcept, so a failed allocation gives null and runs no
// constructor.
#define QORV_TOKEN_NEW(classToken)                                                                                  \
    static void* operator new(std::size_t size) noexcept { return ::Qorv::Memory::Malloc(size, classToken, 16); }    \
    static void* operator new[](std::size_t size) noexcept { return ::Qorv::Memory::Malloc(size, classToken, 16); }  \
    static void* operator new(std::size_t size, ::Qorv::Memory::Token* token) noexcept                              \
    {                                                                                                               \
        return ::Qorv::Memory::Malloc(size, token, 16);                                                             \
    }                                                                                                               \
    static void* operator new[](std::size_t size, ::Qorv::Memory::Token* token) noexcept                            \
    {                                                                                                               \
        return ::Qorv::Memory::Malloc(size, token, 16);                                                             \
    }                                                                                                               \
    static void* operator new(std::size_t, void* where) noexcept { return where; }                                  \
    static void operator delete(void* block) { ::Qorv::Memory::Free(block); }                                       \
    static void operator delete[](void* block) { ::Qorv::Memory::Free(block); }                                     \
    static void operator delete(void* block, ::Qorv::Memory::Token*) { ::Qorv::Memory::Free(block); }               \
    static void operator delete[](void* block, ::Qorv::Memory::Token*) { ::Qorv::Memory::Free(block); }             \
    static void operator delete(void*, void*) {}

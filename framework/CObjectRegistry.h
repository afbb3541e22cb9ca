#pragma once
// Named objects by name. One registry exists for the whole run.
#include <cstddef>

class CObjectRegistry {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static CObjectRegistry* spCurrentManager;
};

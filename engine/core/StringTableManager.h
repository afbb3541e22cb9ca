#pragma once
// The loaded string tables, found under a root directory of the disc.

namespace Qorv {
namespace Memory {
class Token;
}
} // namespace Qorv

namespace Qorv {

class StringTableManager {
public:
    static void Init(Memory::Token* token, const char* rootDirectory);
};

} // namespace Qorv

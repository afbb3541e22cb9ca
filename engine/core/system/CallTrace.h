#pragma once
// A record of named steps with up to two integer arguments, for checking call
// orders in tests. Off by default; a disabled Record costs one test.
// Step names are kept by pointer and must be string literals.
namespace Qorv {
namespace CallTrace {

constexpr unsigned int kCapacity = 256;
constexpr int kNoArg = -0x7FFFFFFF;

void Enable(bool enable); // also clears the record
bool IsEnabled();
void Record(const char* step, int first = kNoArg, int second = kNoArg);
unsigned int Count();
const char* Step(unsigned int index);
int Arg(unsigned int index, unsigned int which); // which is 0 or 1

} // namespace CallTrace
} // namespace Qorv

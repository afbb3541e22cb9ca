#pragma once
// The demo disc's second level for the benchmarks that run the players'
// aliens on it.

namespace QorvBench {

// The game (started here unless an earlier benchmark did) on a clock of its
// own, with the second level loaded for two local players and run for two
// seconds; false when it does not load so. Loads once per program.
bool StartTwoPlayerLevel2();
// Moves that clock on (what the controllers' hold times read).
void AdvanceLevel2Clock(double seconds);

} // namespace QorvBench

#pragma once
// The demo disc's second level for the benchmarks that run the players'
// aliens on it.

namespace QorvBench {

// The game, started once per program by whichever benchmark needs it first.
// False when it does not start.
bool StartGameOnce();
// True while the level the game holds is the one `owner` (any address of the
// caller's own) loaded; TakeLevel marks a load as the owner's. Benchmarks that
// load the second level in different ways (players, clocks) each load it
// again when another one's load stands in between: the game's own level
// change flushes what the level before left.
bool HoldsLevel(const void* owner);
void TakeLevel(const void* owner);

// The game on a clock of its own, with the second level loaded for two local
// players and run for two seconds; false when it does not load so.
bool StartTwoPlayerLevel2();
// Flushes the level, if one was started, as a level change does: a benchmark
// that loads a stream of its own by hand finds the engine as a new level
// would. A later StartTwoPlayerLevel2 loads it again.
void EndLevel2();
// Moves that clock on (what the controllers' hold times read).
void AdvanceLevel2Clock(double seconds);

} // namespace QorvBench

#pragma once
// The game's shell object kinds: each name and type id a shell chunk may
// carry, with its maker. Registered before every stream loads; tests that
// read the game's shell chunks outside a level register them the same way.

void RegisterGameShellKinds();

// A fingerprint of a level's state, for checking that a change meant to keep the simulation exact
// does keep it.
#pragma once

#include <cstdint>

struct GameState;

// The value of a fingerprint before anything is folded in (the FNV-1a offset basis).
const uint64_t kGameStateHashStart = 1469598103934665603ull;

// Folds everything play depends on into `hash` (FNV-1a over the bytes); folding frame after frame
// gives the fingerprint of a whole run.
uint64_t GameStateHash(const GameState& state, uint64_t hash = kGameStateHashStart);

#pragma once
// The pedals in force at a chord: the standing ones and those its pedal
// events engage.
#include "model/chords/MetaEvent.h"
#include "model/instruments/Pedal.h"

#include <vector>

inline constexpr const char* kInvalidMetaEventMessage = "Invalid meta event";

// Fills out with the pedals in force; pedal events whose index lies outside
// the list are removed from the chord. Returns how many were removed, so the
// caller can say "Invalid meta event" once (never from a paint handler).
int CollectActivePedals(CMetaEventArray& events, std::vector<CPedal*>& out, const CPedalArray& pedals);

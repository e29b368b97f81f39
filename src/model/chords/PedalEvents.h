#pragma once
// The pedals in force at a chord: the standing ones and those its pedal
// events engage.
#include "model/chords/MetaEvent.h"
#include "model/instruments/Pedal.h"

#include <vector>

inline constexpr const char* kInvalidMetaEventMessage = "Invalid meta event";

// Fills out with the pedals in force: the standing ones and those the events
// engage. An event naming no pedal of the list engages nothing.
void CollectActivePedals(const CMetaEventArray& events, std::vector<CPedal*>& out, const CPedalArray& pedals);
// Removes the pedal events whose index lies outside the list; how many went,
// so that the caller can say "Invalid meta event" once.
int RemoveInvalidPedalEvents(CMetaEventArray& events, const CPedalArray& pedals);

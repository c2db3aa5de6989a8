#pragma once
#include "CityTable.h"

#include <string>

/// Whether a country (ISO 3166 code) is a sovereign state, not a territory of another (Isle of
/// Man, Jersey, Greenland, Puerto Rico, Hong Kong, ...) or land of none (Antarctica).
bool isSovereignState(const std::string& country);

/// Priority steps a doubling of a town's population is worth (cityPriority).
constexpr int STEPS_PER_DOUBLING = 1 << 25;
/// Priority steps between a town and one four times its size.
constexpr int FOUR_TIMES_THE_SIZE = 2 * STEPS_PER_DOUBLING;

/// The label priority of a city: its size, STEPS_PER_DOUBLING log2 of its population (any two
/// populations below 2^25 rank apart), and above every town that is not one, the capitals of
/// sovereign states, largest first among them too. Without populations (the location database,
/// the time-zone table) only that capitals go first is left.
int cityPriority(const City& city);

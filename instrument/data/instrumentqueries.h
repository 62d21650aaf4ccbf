#pragma once

#include <string>

namespace korvane::instrument {

// Source of Data1 (the statistics grid): the instrument's STAT rows in date order.
std::string statQueryText(int id);
// Source of Data2 (the advice grid): the instrument's advice lines in sortnr order.
std::string adviceQueryText(int id);
// The advisor's query on the network database: the instrument's newest rows first.
std::string stopAdviceQueryText(int id);

} // namespace korvane::instrument

#pragma once

#include <string>

// The table scripts/bench prints: one row per figure, beside its limit.

struct Figure {
  std::string what;
  std::string measured;
  std::string limit;    // empty: no limit, the figure is for information
  double ratioToLimit;  // measured / limit, so 1 or less is within it
};

void printFigureHeader();
void printFigure(const Figure& figure);

// printf into a std::string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

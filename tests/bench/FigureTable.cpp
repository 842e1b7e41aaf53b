/*
 * Prints benchmark figures to stdout as Markdown table rows, header first, with `format` building
 * text for the cells.
 */
#include "tests/bench/FigureTable.h"

#include <cstdarg>
#include <cstdio>

void printFigureHeader() {
  std::printf("| figure | measured | limit | ratio to limit | within |\n");
  std::printf("| --- | --- | --- | --- | --- |\n");
}

void printFigure(const Figure& figure) {
  if (figure.limit.empty()) {
    std::printf("| %s | %s | - | - | - |\n", figure.what.c_str(), figure.measured.c_str());
  } else {
    // The verdict uses the unrounded ratio: 1.004 prints as 1.00 yet gets NO.
    std::printf("| %s | %s | %s | %.2f | %s |\n", figure.what.c_str(), figure.measured.c_str(),
                figure.limit.c_str(), figure.ratioToLimit,
                figure.ratioToLimit <= 1.0 ? "yes" : "NO");
  }
  std::fflush(stdout);
}

std::string format(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  // Text beyond 511 characters is cut off.
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

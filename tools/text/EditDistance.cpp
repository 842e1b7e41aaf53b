#include "tools/text/EditDistance.h"

#include <algorithm>
#include <vector>

namespace tovrin::text {

std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit) {
  const std::string& shorter = a.size() <= b.size() ? a : b;
  const std::string& longer = a.size() <= b.size() ? b : a;
  const std::size_t beyond = limit + 1;
  if (longer.size() - shorter.size() > limit) return beyond;

  // One row per byte of `longer`, of the cells within `limit` of the diagonal:
  // a cell further out is more than `limit` edits whatever follows. Cells
  // outside the band hold `beyond`, which no sum below it can undercut.
  std::vector<std::size_t> row(shorter.size() + 1, beyond);
  for (std::size_t j = 0; j <= std::min(shorter.size(), limit); ++j) row[j] = j;
  for (std::size_t i = 1; i <= longer.size(); ++i) {
    const std::size_t first = i > limit ? i - limit : 1;
    const std::size_t last = std::min(shorter.size(), i + limit);
    std::size_t diagonal = row[first - 1];
    row[first - 1] = first == 1 && i <= limit ? i : beyond;
    std::size_t smallest = row[first - 1];
    for (std::size_t j = first; j <= last; ++j) {
      const std::size_t above = row[j];
      const std::size_t substitute = diagonal + (longer[i - 1] == shorter[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitute, beyond});
      smallest = std::min(smallest, row[j]);
      diagonal = above;
    }
    if (smallest >= beyond) return beyond;
  }
  return row[shorter.size()];
}

}  // namespace tovrin::text

// finding_table_rows DIR: writes each row of the checker's finding table to
// DIR/<row name>.json, for the schema's test.

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "tests/check/FindingTableRows.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: finding_table_rows DIR\n");
    return 2;
  }
  std::set<std::string> written;
  for (const tovrin::check::FindingTableRow& row : tovrin::check::findingTableRows()) {
    // Two rows whose names differ only in punctuation would overwrite each other.
    if (!written.insert(row.name).second) {
      std::fprintf(stderr, "finding_table_rows: two rows named %s\n", row.name.c_str());
      return 1;
    }
    const std::string path = std::string(argv[1]) + "/" + row.name + ".json";
    std::ofstream out(path, std::ios::binary);
    out << row.text;
    if (!out.flush()) {
      std::fprintf(stderr, "finding_table_rows: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

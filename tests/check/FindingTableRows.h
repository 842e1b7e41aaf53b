#pragma once

#include <string>
#include <vector>

namespace tovrin::check {

// The configuration texts of the checker's finding table (FindingTableTest.cpp),
// shared with the schema's test so that both judge the same files.
struct FindingTableRow {
  std::string name;  // the test case's name: letters, digits and '_'
  std::string text;
};

std::vector<FindingTableRow> findingTableRows();

}  // namespace tovrin::check

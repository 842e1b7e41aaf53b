#pragma once

#include <string>

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Small file helpers for the tests' set-up; each returns false on failure.
bool writeFile(const std::string& path, const std::string& content);
bool readFile(const std::string& path, std::string& content);
bool copyExecutable(const std::string& from, const std::string& to);

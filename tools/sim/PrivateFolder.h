#pragma once

#include <string>

// A fresh folder under the temporary directory for a program started without
// --gpio: it becomes the program's working directory, where the preview build
// writes its pin records. Removed, with the files in it, when the object goes.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool create(std::string& problem);
  const std::string& path() const { return path_; }
  void remove();

 private:
  std::string path_;
};

#pragma once

#include <string>

namespace tovrin::sim {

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
  // Copies the regular file `source` into the folder as `name`, executable when
  // `executable`; false, with the reason in `problem`, when it cannot.
  bool copyIn(const std::string& source, const std::string& name, bool executable,
              std::string& problem) const;
  void remove();

 private:
  std::string path_;
};

}  // namespace tovrin::sim

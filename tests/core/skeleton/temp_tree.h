#pragma once

// A temporary folder for one test with text paths: the folder tree of a
// fleet or a family is written file by file.

#include <filesystem>
#include <string>

#include "dossier_temporaire.h"

namespace tornivex::testing_support {

class TempTree {
 public:
  // The full path of `relative` ("" for the root itself).
  std::string path(const std::string& relative = "") const {
    return relative.empty() ? dir_.chemin().string() : (dir_ / relative).string();
  }

  // Writes `bytes` at `relative`, creating its folders; returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    test::ecrire_fichier(dir_ / relative, bytes);
    return path(relative);
  }

  // Creates the folder `relative` with its parents; returns its full path.
  std::string folder(const std::string& relative) const {
    std::filesystem::create_directories(dir_ / relative);
    return path(relative);
  }

 private:
  test::DossierTemporaire dir_;
};

}  // namespace tornivex::testing_support

#pragma once

// A fresh folder for one test, removed with its content when the test ends;
// under $TORNIVEX_TEST_TMP when the test runner sets it, else the system's
// temporary folder.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tornivex::test {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    namespace fs = std::filesystem;
    const char* racine = std::getenv("TORNIVEX_TEST_TMP");
    const fs::path base = racine && *racine ? fs::path(racine) : fs::temp_directory_path();
    fs::create_directories(base);
    std::string modele = (base / "t-XXXXXX").string();
    if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp " + modele);
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(std::string_view nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

// Writes `contenu` to `chemin`, creating its folders.
inline void ecrire_fichier(const std::filesystem::path& chemin, std::string_view contenu = {}) {
  std::filesystem::create_directories(chemin.parent_path());
  std::ofstream(chemin, std::ios::binary).write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

// The whole content of `chemin`; empty when it cannot be read.
inline std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tornivex::test

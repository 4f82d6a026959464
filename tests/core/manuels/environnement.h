#pragma once

// A master folder, a data folder and a fake language-model server of their
// own for each test, with the command dispatcher over them.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dossier_temporaire.h"
#include "environnement.h"
#include "ipc/dispatcher.h"
#include "manuels/recherche.h"
#include "ollama/faux_serveur.h"

namespace tornivex::manuels {

class EnvironnementManuels : public testing::Test {
 protected:
  EnvironnementManuels() { vider_cache(); }
  ~EnvironnementManuels() override { vider_cache(); }

  // "json {...}", "octets ..." or "erreur ...".
  std::string appeler(std::string_view commande, const ipc::Json& arguments) {
    const auto a = dispatcher_.call(commande, ipc::Payload{arguments});
    static constexpr const char* kSortes[] = {"json ", "octets ", "erreur "};
    return kSortes[static_cast<int>(a.kind)] + a.body;
  }

  std::filesystem::path manuels() const { return racine_.chemin() / "maitre" / "Manuels"; }
  std::filesystem::path index() const { return racine_.chemin() / "donnees" / "manuels-index"; }

  // Writes a file of the Manuels folder (created when missing).
  std::filesystem::path poser_pdf(const std::string& nom, const std::string& octets = "%PDF-1.4") {
    std::filesystem::create_directories(manuels());
    std::ofstream(manuels() / nom, std::ios::binary) << octets;
    return manuels() / nom;
  }

  // Indexes `nom` of the Manuels folder with these pages.
  std::string indexer(const std::string& nom, const std::vector<std::string>& pages, const std::string& modele = "") {
    return appeler("manuels_indexer", {{"chemin", (manuels() / nom).string()}, {"pages", pages}, {"modele", modele}});
  }

  std::string chercher(const std::string& question, std::uint64_t k = 8, const std::string& extension = "") {
    return appeler("manuels_chercher", {{"question", question}, {"extension", extension}, {"k", k}});
  }

  test::DossierTemporaire racine_;
  test::Environnement maitre_{"TORNIVEX_DOSSIER_MAITRE", (racine_.chemin() / "maitre").c_str()};
  test::FauxServeur serveur_;
  test::AdresseOllama adresse_{serveur_.adresse()};
  ipc::Dispatcher dispatcher_{ipc::Context{AppHandle{racine_.chemin() / "donnees"}, nullptr}};
};

}  // namespace tornivex::manuels

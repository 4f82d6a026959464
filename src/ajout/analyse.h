#pragma once

// What a folder holds before it is added as a fleet or a family: whether it
// lies in the master folder, its machines and their programs, the programs
// every machine holds, its own programs and the fleets further down.

#include <string>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"

namespace tornivex::ajout {

struct Machine {
  std::string nom;
  std::vector<std::string> programmes;  // relative to the machine, "/" between folders
};

struct Parc {
  std::string nom;     // relative to the analysed folder
  std::string chemin;  // full path
  std::vector<std::string> machines;
};

struct DossierAnalyse {
  bool dans_maitre = false;
  bool est_maitre = false;
  std::vector<Machine> machines;
  std::vector<std::string> communs;
  std::vector<std::string> programmes_racine;
  std::vector<Parc> parcs;
};

void write_json(json::Writer& w, const Machine& m);
void write_json(json::Writer& w, const Parc& p);
void write_json(json::Writer& w, const DossierAnalyse& a);

// Reads the tree of `chemin` (writing nothing but the master folder when it
// is missing), entering each folder once per walk. Fails with "Dossier
// introuvable : {}", the path check's refusal or the master folder's error.
Result<DossierAnalyse> analyser_dossier(const std::string& chemin, fichiers::Disque& disque);

}  // namespace tornivex::ajout

/*
 * Sorts what lies under one folder into machines and fleets. analyser_dossier checks the path,
 * compares it with the master folder, then sends each direct subfolder one way: fleets found
 * inside it by chercher_parcs go to parcs, otherwise the subfolder becomes a machine if the walk
 * finds a program in it. The programs common to the machines are worked out last, from the
 * finished list, and the write_json overloads turn the result into JSON.
 */
#include "ajout/analyse.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ajout/dossier_maitre.h"
#include "core/ascii.h"
#include "core/path_text.h"
#include "core/utf8.h"
#include "skeleton/walk.h"

namespace tornivex::ajout {

void write_json(json::Writer& w, const Machine& m) {
  w.begin_object();
  w.field("nom", m.nom);
  w.field("programmes", m.programmes);
  w.end_object();
}

void write_json(json::Writer& w, const Parc& p) {
  w.begin_object();
  w.field("nom", p.nom);
  w.field("chemin", p.chemin);
  w.field("machines", p.machines);
  w.end_object();
}

void write_json(json::Writer& w, const DossierAnalyse& a) {
  w.begin_object();
  w.field("dans_maitre", a.dans_maitre);
  w.field("est_maitre", a.est_maitre);
  w.field("machines", a.machines);
  w.field("communs", a.communs);
  w.field("programmes_racine", a.programmes_racine);
  w.field("parcs", a.parcs);
  w.end_object();
}

namespace {

using skeleton::Entry;

// Sorted by lower-cased form, bytewise; names equal in lower case keep their order.
void sort_lower(std::vector<std::string>& names) {
  // The lower-cased key is built once per name, not at each comparison. std::move(n) is only a
  // cast, so minuscules still reads the whole name before the pair takes it.
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& n : names) keyed.emplace_back(utf8::minuscules(n), std::move(n));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  names.clear();
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
}

// A folder that cannot be listed gives an empty list; programmes_du_dossier does the same, so an
// unreadable folder passes for one without programs.
std::vector<Entry> sous_dossiers(const std::string& folder, fichiers::Disque& disque) {
  std::vector<Entry> out;
  if (auto entries = skeleton::list_folder(folder, disque))
    for (auto& e : *entries)
      if (e.is_dir && !skeleton::is_ignored_folder(e.name)) out.push_back(std::move(e));
  return out;
}

// Names as on disk, in lower-case order.
std::vector<std::string> programmes_du_dossier(const std::string& folder, fichiers::Disque& disque) {
  std::vector<std::string> out;
  if (auto entries = skeleton::list_folder(folder, disque))
    for (auto& e : *entries)
      if (e.is_file && skeleton::has_program_extension(e.name)) out.push_back(std::move(e.name));
  sort_lower(out);
  return out;
}

// Counts only folders with a program directly inside, unlike analyser_dossier, which walks the
// whole subfolder for a machine's programs.
std::vector<std::string> machines_du_dossier(const std::vector<Entry>& folders, fichiers::Disque& disque) {
  std::vector<std::string> out;
  for (const auto& f : folders)
    if (!programmes_du_dossier(f.path, disque).empty()) out.push_back(utf8::remplacer_invalides(f.name));
  return out;
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void chercher_parcs(const std::string& folder, const std::string& base, unsigned depth, std::vector<Parc>& parcs,
                    fichiers::Disque& disque) {
  if (!programmes_du_dossier(folder, disque).empty()) return;
  const auto subs = sous_dossiers(folder, disque);
  auto machines = machines_du_dossier(subs, disque);
  // Two machines make a fleet: Atelier with T1 and T2, each holding a program, is added with both
  // names. With T1 alone the search goes on below. Nothing beneath a found fleet is searched.
  if (machines.size() >= 2) {
    const std::string nom = skeleton::relative_to(folder, base).value_or(name_of(folder));
    parcs.push_back({utf8::remplacer_invalides(nom), utf8::remplacer_invalides(folder), std::move(machines)});
    return;
  }
  // analyser_dossier starts at 4 on a direct subfolder, so depths 4, 3, 2, 1 and 0 are examined: a
  // fleet lies at most five levels below the analysed folder.
  if (depth == 0) return;
  for (const auto& g : subs) chercher_parcs(g.path, base, depth - 1, parcs, disque);
}

// Needs at least one machine, since front() on an empty vector is undefined. Order and spelling
// come from the first machine: P1 and P2 there against p1 in the second give P1. Paths are
// compared whole, so OP10/P1 does not match P1.
std::vector<std::string> programmes_communs(const std::vector<Machine>& machines) {
  std::vector<std::string> out;
  for (const auto& p : machines.front().programmes) {
    const bool everywhere = std::all_of(machines.begin(), machines.end(), [&](const Machine& m) {
      return std::any_of(m.programmes.begin(), m.programmes.end(),
                         [&](const std::string& q) { return ascii::equals_ignoring_case(p, q); });
    });
    if (everywhere) out.push_back(p);
  }
  return out;
}

// The final path of `path` with links resolved; `path` when there is none.
std::string chemin_canonique(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

}  // namespace

Result<DossierAnalyse> analyser_dossier(const std::string& chemin, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(chemin); !refus) return error(refus.error());
  if (!fichiers::est_dossier(disque, chemin)) return error("Dossier introuvable : " + chemin_message(chemin));
  // Asked after both checks because it may create the master folder: a refused or absent path
  // creates nothing.
  auto master = dossier_maitre(disque);
  if (!master) return error(master.error());

  DossierAnalyse analyse;
  // Both sides are resolved so that a link leading into the master folder counts as inside it; the
  // walks below start from the path as given.
  const std::string here = chemin_canonique(chemin);
  const std::string master_here = chemin_canonique(*master);
  const auto inside = skeleton::relative_to(here, master_here);
  analyse.dans_maitre = inside.has_value();
  analyse.est_maitre = inside && inside->empty();

  for (const auto& s : sous_dossiers(chemin, disque)) {
    if (programmes_du_dossier(s.path, disque).empty()) {
      // Comparing the count before and after tells whether the search added fleets; a subfolder
      // that gave some is not listed as a machine as well.
      const std::size_t before = analyse.parcs.size();
      chercher_parcs(s.path, chemin, 4, analyse.parcs, disque);
      if (analyse.parcs.size() > before) continue;
    }
    Machine machine{utf8::remplacer_invalides(s.name), {}};
    skeleton::for_each_program(
        s.path,
        [&](const Entry& e) {
          if (e.is_file)
            machine.programmes.push_back(
                utf8::remplacer_invalides(skeleton::relative_to(e.path, s.path).value_or(e.name)));
        },
        disque);
    sort_lower(machine.programmes);
    if (!machine.programmes.empty()) analyse.machines.push_back(std::move(machine));
  }
  if (!analyse.machines.empty()) analyse.communs = programmes_communs(analyse.machines);
  for (auto& name : programmes_du_dossier(chemin, disque)) analyse.programmes_racine.push_back(utf8::remplacer_invalides(name));
  return analyse;
}

}  // namespace tornivex::ajout

#include "migration/migration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "core/app_handle.h"
#include "core/ascii.h"
#include "core/identity.h"
#include "core/path_text.h"

namespace tornivex::migration {

namespace fs = std::filesystem;

namespace {

// The web view's cache folders: rebuilt by the web view, not worth copying.
constexpr std::array<std::string_view, 11> kDossiersCacheWebview = {
    "Cache",           "Code Cache", "GPUCache",     "GrShaderCache", "ShaderCache", "DawnCache", "DawnGraphiteCache",
    "DawnWebGPUCache", "Crashpad",   "CacheStorage", "ScriptCache",
};

bool est_dossier_cache(std::string_view nom) {
  for (std::string_view cache : kDossiersCacheWebview)
    if (ascii::equals_ignoring_case(nom, cache)) return true;
  return false;
}

// Its file-system information can be read (links followed), whatever it is.
bool existe(const fs::path& chemin) {
  std::error_code ec;
  const fs::file_status statut = fs::status(chemin, ec);
  return !ec && fs::exists(statut);
}

bool est_dossier(const fs::path& chemin) {
  std::error_code ec;
  return fs::is_directory(chemin, ec);
}

void supprimer_temporaire(const fs::path& chemin) {
  std::error_code ec;
  fs::remove_all(chemin, ec);  // absent, or cleared at the next attempt
}

// An exclusive lock on a folder for as long as it lives. Several files opened
// together start several processes at once; each waits here for the one
// migrating, so two never fill the same temporary folder.
class VerrouDossier {
 public:
  explicit VerrouDossier(const fs::path& dossier) : fd_(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
      }
  }
  ~VerrouDossier() {
    if (fd_ >= 0) ::close(fd_);
  }
  VerrouDossier(const VerrouDossier&) = delete;
  VerrouDossier& operator=(const VerrouDossier&) = delete;

 private:
  int fd_;
};

std::string message_reussite(const fs::path& ancien, const fs::path& nouveau) {
  return "Données reprises de " + path_text(ancien) + " vers " + path_text(nouveau) +
         " (l'ancien dossier est conservé)";
}

std::string message_echec(const fs::path& ancien, const std::string& erreur) {
  return "Reprise des données de " + path_text(ancien) + " impossible pour l'instant (" + erreur +
         ") : nouvel essai au prochain lancement";
}

}  // namespace

std::vector<fs::path> bases_migration() {
  std::vector<fs::path> bases;
  if (auto donnees = xdg_data_home()) bases.push_back(*donnees);
  if (auto configuration = xdg_config_home()) bases.push_back(*configuration);
  return bases;
}

std::vector<std::string> migrer_donnees_identifiant(std::string_view identifiant) {
  return migrer_donnees_identifiant(identifiant, bases_migration());
}

std::vector<std::string> migrer_donnees_identifiant(std::string_view identifiant, const std::vector<fs::path>& bases) {
  std::vector<std::string> messages;
  if (identifiant == identity::kPreviousIdentifier) return messages;
  for (const fs::path& base : bases) {
    const fs::path ancien = base / identity::kPreviousIdentifier;
    const fs::path nouveau = base / identifiant;
    const fs::path temporaire = base / (std::string(identifiant) + ".migration-en-cours");
    if (existe(nouveau) || !est_dossier(ancien)) continue;
    VerrouDossier verrou(base);
    if (existe(nouveau)) continue;  // made by the start that held the lock

    // Remains of an attempt that was cut short.
    supprimer_temporaire(temporaire);
    // The new folder appears only complete, by one rename.
    Status resultat = copier_dossier_sans_caches(ancien, temporaire);
    if (resultat) {
      std::error_code ec;
      fs::rename(temporaire, nouveau, ec);
      if (ec) resultat = error(ec.message());
    }
    if (resultat) {
      messages.push_back(message_reussite(ancien, nouveau));
    } else {
      supprimer_temporaire(temporaire);
      messages.push_back(message_echec(ancien, resultat.error()));
    }
  }
  return messages;
}

Status copier_dossier_sans_caches(const fs::path& source, const fs::path& cible) {
  std::error_code ec;
  fs::create_directories(cible, ec);
  if (ec) return error(ec.message());
  for (fs::directory_iterator it(source, ec), fin; it != fin; it.increment(ec)) {
    const fs::file_status statut = it->symlink_status(ec);
    if (ec) return error(ec.message());
    const fs::path nom = it->path().filename();
    // Only a real folder is walked; any other entry, links included, is
    // copied as the file it names.
    if (fs::is_directory(statut)) {
      if (est_dossier_cache(nom.native())) continue;
      Status copie = copier_dossier_sans_caches(it->path(), cible / nom);
      if (!copie) return copie;
    } else {
      fs::copy_file(it->path(), cible / nom, ec);
      if (ec) return error(ec.message());
    }
  }
  if (ec) return error(ec.message());
  return {};
}

}  // namespace tornivex::migration

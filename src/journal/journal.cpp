#include "journal/journal.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/ascii.h"
#include "core/path_text.h"

namespace tornivex::journal {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefixe = "tornivex-";
constexpr std::string_view kSuffixe = ".log";
constexpr std::chrono::days kRetention{14};

// The journal folder once the journal is open; set once per process.
std::mutex etat_mutex;
std::optional<fs::path> dossier_journal;

// One instant in local time, down to the millisecond.
struct Instant {
  std::tm local;
  int millisecondes;
};

Instant maintenant() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  Instant t{};
  localtime_r(&ts.tv_sec, &t.local);
  t.millisecondes = static_cast<int>(ts.tv_nsec / 1'000'000);
  return t;
}

// "%Y-%m-%d"
std::string date_texte(const std::tm& local) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                              local.tm_mday);
  return std::string(buf, static_cast<std::size_t>(n));
}

// "%Y-%m-%d %H:%M:%S.mmm"
std::string horodatage(const Instant& t) {
  char buf[48];
  const int n = std::snprintf(buf, sizeof buf, " %02d:%02d:%02d.%03d", t.local.tm_hour, t.local.tm_min,
                              t.local.tm_sec, t.millisecondes);
  return date_texte(t.local) + std::string(buf, static_cast<std::size_t>(n));
}

std::string nom_fichier(const std::tm& local) {
  return std::string(kPrefixe) + date_texte(local) + std::string(kSuffixe);
}

std::chrono::year_month_day date_locale(const std::tm& local) {
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

// Exactly "YYYY-MM-DD" naming a real day.
std::optional<std::chrono::year_month_day> lire_date(std::string_view texte) {
  if (texte.size() != 10 || texte[4] != '-' || texte[7] != '-') return std::nullopt;
  auto nombre = [&](std::size_t debut, std::size_t longueur) {
    int n = 0;
    for (std::size_t i = debut; i < debut + longueur; ++i) {
      if (texte[i] < '0' || texte[i] > '9') return -1;
      n = n * 10 + (texte[i] - '0');
    }
    return n;
  };
  const int annee = nombre(0, 4), mois = nombre(5, 2), jour = nombre(8, 2);
  if (annee < 0 || mois < 0 || jour < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{annee}, std::chrono::month(static_cast<unsigned>(mois)),
                                         std::chrono::day(static_cast<unsigned>(jour))};
  if (!date.ok()) return std::nullopt;
  return date;
}

// Full Unicode upper-casing, so "erreur" gives ERREUR and "ß" gives SS.
std::string majuscules(std::string_view texte) {
  if (ascii::only_ascii(texte)) return ascii::upper(texte);
  std::string resultat;
  icu::UnicodeString::fromUTF8(icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(resultat);
  return resultat;
}

// A line break inside a message would split the entry: each CR and each LF
// shows as " ⏎ ".
std::string sur_une_ligne(std::string_view message) {
  std::string resultat;
  resultat.reserve(message.size());
  for (char c : message) {
    if (c == '\r' || c == '\n')
      resultat += " \u23CE ";
    else
      resultat += c;
  }
  return resultat;
}

std::terminate_handler handler_precedent = nullptr;
std::once_flag hook_installe;

std::string nom_du_type(const std::type_info* type) {
  if (!type) return {};
  int statut = 0;
  std::unique_ptr<char, decltype(&std::free)> nom(abi::__cxa_demangle(type->name(), nullptr, nullptr, &statut),
                                                  &std::free);
  return statut == 0 && nom ? std::string(nom.get()) : std::string(type->name());
}

// What ended the process: the uncaught exception's type and text when there is one.
std::string description_panique() {
  std::string description = "panicked at ";
  const std::exception_ptr active = std::current_exception();
  if (!active) return description + "std::terminate";
  description += "uncaught exception " + nom_du_type(abi::__cxa_current_exception_type());
  try {
    std::rethrow_exception(active);
  } catch (const std::exception& e) {
    description += ":\n";
    description += e.what();
  } catch (...) {
  }
  return description;
}

[[noreturn]] void hook_panique() {
  journal_ecrire("panic", description_panique());
  if (handler_precedent) handler_precedent();
  std::abort();
}

}  // namespace

fs::path chemin_journal_du_jour(const fs::path& dossier) { return dossier / nom_fichier(maintenant().local); }

int purger_journaux(const fs::path& dossier, std::chrono::year_month_day aujourdhui) {
  const std::chrono::sys_days limite = std::chrono::sys_days(aujourdhui) - kRetention;
  int supprimes = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().native();
    if (nom.size() < kPrefixe.size() + kSuffixe.size() || !nom.starts_with(kPrefixe) || !nom.ends_with(kSuffixe))
      continue;
    const auto date =
        lire_date(std::string_view(nom).substr(kPrefixe.size(), nom.size() - kPrefixe.size() - kSuffixe.size()));
    if (!date || std::chrono::sys_days(*date) >= limite) continue;
    // Removed as a file only: a folder of that name stays and is not counted.
    if (::unlink(it->path().c_str()) == 0) ++supprimes;
  }
  return supprimes;
}

void demarrer_journal(const fs::path& dossier, std::string_view version) {
  const int supprimes = purger_journaux(dossier, date_locale(maintenant().local));
  {
    std::lock_guard lock(etat_mutex);
    if (!dossier_journal) dossier_journal = dossier;
  }
  journal_ecrire("info", "Tornivex v" + std::string(version) + " démarré (" + std::to_string(supprimes) +
                             " ancien(s) journal(aux) supprimé(s))");
  installer_hook_panique();
}

void journal_ecrire(std::string_view niveau, std::string_view message) {
  try {
    std::optional<fs::path> dossier;
    {
      std::lock_guard lock(etat_mutex);
      dossier = dossier_journal;
    }
    if (!dossier) return;
    std::error_code ec;
    fs::create_directories(*dossier, ec);
    if (ec) return;
    // One instant gives both the file and the time of the line, so an entry
    // written at midnight lands in the file of its own date.
    const Instant t = maintenant();
    const std::string ligne = horodatage(t) + " [" + majuscules(niveau) + "] " + sur_une_ligne(message) + "\n";
    const int fd = ::open((*dossier / nom_fichier(t.local)).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // One write per entry: in append mode the whole line lands at the end of
    // the file, never mixed with a line of another thread or process.
    while (::write(fd, ligne.data(), ligne.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
  } catch (...) {
    // Writing the journal never fails towards its callers.
  }
}

Result<std::string> journal_chemin(const AppHandle& app) {
  auto dossier = resolved_data_dir(app);
  if (!dossier) return error(dossier.error());
  return path_text(chemin_journal_du_jour(*dossier / "journal"));
}

void installer_hook_panique() {
  std::call_once(hook_installe, [] { handler_precedent = std::set_terminate(hook_panique); });
}

void fermer_journal() {
  std::lock_guard lock(etat_mutex);
  dossier_journal.reset();
}

}  // namespace tornivex::journal

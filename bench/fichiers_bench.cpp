// Reading and saving large programs, beside `cp` of the same file.
//
// For each form (UTF-8 with LF, UTF-8 with CR LF, Windows-1252 with CR LF) and
// size (1, 10, 50 MB): read_file; write_file of the unchanged editor text
// (nothing is written); write_file with one changed line (a snapshot, a
// synced temporary file and a move); and `cp` of the file.

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fichiers/decodage.h"
#include "fichiers/ecriture.h"
#include "fichiers/lecture.h"

// POSIX leaves this declaration to the program. BM_Cp hands it to posix_spawnp so that `cp` starts
// with the bench's own environment.
extern char** environ;

namespace {

using namespace tornivex;

struct Forme {
  const char* nom;
  const char* fin;
  bool windows1252;
};

// Each name goes into a file name and into the benchmark names, so names must differ from one
// another and hold no slash.
const Forme kFormes[] = {{"UTF-8", "\n", false}, {"CRLF", "\r\n", false}, {"Windows-1252", "\r\n", true}};
const int kTailles[] = {1, 10, 50};

// Set by main before the benchmarks run, since each path is built from it, and removed whole at
// the end.
std::string g_dossier;

// A turning program of about `mo` megabytes in the given form.
std::string programme(const Forme& f, int mo) {
  std::string octets;
  // Shifting by 20 multiplies by 1,048,576, so 10 asks for 10,485,760 bytes. The loop stops after
  // the line that reaches the target; the excess is less than one line and fits in the 128 spare
  // bytes.
  const std::size_t cible = static_cast<std::size_t>(mo) << 20;
  octets.reserve(cible + 128);
  // The same é takes one byte in Windows-1252 and two in UTF-8. It is the only character outside
  // ASCII, so it alone sets the two encodings apart.
  const std::string e = f.windows1252 ? "\xE9" : "\xC3\xA9";
  for (unsigned n = 10; octets.size() < cible; n += 10) {
    octets += 'N';
    octets += std::to_string(n);
    octets += " G1 X";
    octets += std::to_string(n % 997);
    octets += ".125 Z-";
    octets += std::to_string(n % 113);
    octets += ".5 F0.2";
    // Numbers go up by 10, so one line in ten carries the accented comment: N100, N200 and so on.
    if (n % 100 == 0) {
      octets += " (PASSE ";
      octets += e;
      octets += "BAUCHE)";
    }
    octets += f.fin;
  }
  return octets;
}

std::string ecrire_programme(const Forme& f, int mo) {
  const std::string chemin = g_dossier + "/" + f.nom + "-" + std::to_string(mo) + ".nc";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is used.
  std::ofstream(chemin, std::ios::binary) << programme(f, mo);
  return chemin;
}

// The editor's text of the file: decoded, lines joined by LF.
std::string texte_editeur(const std::string& chemin) {
  return fichiers::normaliser_fins_ligne(*fichiers::read_file(chemin, fichiers::disque_systeme()));
}

void BM_ReadFile(benchmark::State& state, const Forme& f, int mo) {
  const std::string chemin = ecrire_programme(f, mo);
  for (auto _ : state) {
    auto texte = fichiers::read_file(chemin, fichiers::disque_systeme());
    benchmark::DoNotOptimize(texte);
  }
  // Counts the nominal size, not the exact file length. The four benchmarks use the same figure,
  // so their rates compare directly.
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mo) << 20));
}

void BM_WriteUnchanged(benchmark::State& state, const Forme& f, int mo) {
  const std::string chemin = ecrire_programme(f, mo);
  const std::string texte = texte_editeur(chemin);
  // This folder lies inside g_dossier, so whatever is stored there goes when main removes it.
  const AppHandle app{g_dossier + "/donnees"};
  for (auto _ : state) {
    auto ok = fichiers::write_file(app, chemin, texte, fichiers::disque_systeme());
    if (!ok) state.SkipWithError(ok.error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mo) << 20));
}

void BM_WriteOneLine(benchmark::State& state, const Forme& f, int mo) {
  const std::string chemin = ecrire_programme(f, mo);
  std::string texte = texte_editeur(chemin);
  // Looks from the middle for a line feed followed by N; adding 1 steps onto the N. A match at 500
  // gives 501.
  const std::size_t milieu = texte.find("\nN", texte.size() / 2) + 1;
  const AppHandle app{g_dossier + "/donnees"};
  for (auto _ : state) {
    // Each save changes the same line to a new value.
    texte[milieu] = texte[milieu] == 'N' ? 'n' : 'N';
    auto ok = fichiers::write_file(app, chemin, texte, fichiers::disque_systeme());
    if (!ok) state.SkipWithError(ok.error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mo) << 20));
}

void BM_Cp(benchmark::State& state, const Forme& f, int mo) {
  const std::string chemin = ecrire_programme(f, mo);
  const std::string copie = chemin + ".copie";
  for (auto _ : state) {
    const char* argv[] = {"cp", chemin.c_str(), copie.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cp introuvable");
      break;
    }
    int statut = 0;
    // Waiting inside the loop makes the measured time cover the whole copy and reaps the child
    // before the next one starts.
    waitpid(pid, &statut, 0);
  }
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mo) << 20));
}

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the six X in place, so it needs a writable string; the result is copied into
  // g_dossier.
  std::string modele = (std::filesystem::temp_directory_path() / "fichiers-bench-XXXXXX").string();
  g_dossier = mkdtemp(modele.data());
  for (const auto& f : kFormes) {
    for (int mo : kTailles) {
      const std::string suffixe = std::string("/") + f.nom + "/" + std::to_string(mo) + "MB";
      benchmark::RegisterBenchmark(("read_file" + suffixe).c_str(), BM_ReadFile, f, mo)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("write_file_unchanged" + suffixe).c_str(), BM_WriteUnchanged, f, mo)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("write_file_one_line" + suffixe).c_str(), BM_WriteOneLine, f, mo)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("cp" + suffixe).c_str(), BM_Cp, f, mo)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dossier);
  return 0;
}

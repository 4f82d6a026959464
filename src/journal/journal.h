#pragma once

// The dated activity record on disk: one file per local day in the journal
// folder, one line per entry. Until the journal is started every entry is
// dropped without a word.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_handle.h"
#include "core/result.h"

namespace tornivex::journal {

// Removes the journal files dated more than 14 days back, opens the journal on
// `dossier` (the first folder of the process stays), writes the start entry and
// installs the panic hook. Reports nothing.
void demarrer_journal(const std::filesystem::path& dossier, std::string_view version);

// Appends one entry to today's file; dropped while the journal is closed, and
// never fails towards the caller. Safe from any thread.
void journal_ecrire(std::string_view niveau, std::string_view message);

// Path of today's journal file for the command `journal_chemin`; creates nothing.
Result<std::string> journal_chemin(const AppHandle& app);

// `dossier` joined with today's file name, "tornivex-YYYY-MM-DD.log".
std::filesystem::path chemin_journal_du_jour(const std::filesystem::path& dossier);

// Removes from `dossier` the journal files whose name is dated before
// `aujourdhui` minus 14 days; returns how many were removed.
int purger_journaux(const std::filesystem::path& dossier, std::chrono::year_month_day aujourdhui);

// Journals the exception that ends the process at level "panic", then hands
// over to the termination handler in force before; installed once.
void installer_hook_panique();

// Closes the journal so that the next `demarrer_journal` opens it again (tests).
void fermer_journal();

}  // namespace tornivex::journal

#pragma once

// Comparison of programs with their model, and the scans built on it: a
// family folder against one model, a fleet's machines against the reference
// machine, and one span of text across a fleet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"
#include "skeleton/records.h"

namespace tornivex::skeleton {

enum class CompatibilityStatus : std::uint8_t { Compatible, QuasiCompatible, Incompatible };
enum class VariantStatus : std::uint8_t { Conforme, Partiel, Incoherent };
enum class MatchStatus : std::uint8_t { Identical, Different, NotFound };

std::string_view written_name(CompatibilityStatus s);
std::string_view written_name(VariantStatus s);
std::string_view written_name(MatchStatus s);

// The verdict on one program against its model.
struct FamilyScanFile {
  std::string path;
  std::string filename;
  std::string relative_path;
  CompatibilityStatus status = CompatibilityStatus::Compatible;
  std::map<std::string, std::string> values;
  std::uint64_t diff_count = 0;
  std::vector<std::uint64_t> diff_lines;
  std::uint64_t line_count = 0;
  std::optional<std::string> error;
};

struct FamilyScanResult {
  std::string folder;
  std::uint64_t total_files = 0;
  std::uint64_t compatible = 0;
  std::uint64_t quasi_compatible = 0;
  std::uint64_t incompatible = 0;
  std::uint64_t errors = 0;
  std::vector<FamilyScanFile> files;
};

struct ModelFile {
  std::string relative_path;
  std::string absolute_path;
  std::string filename;
};

struct MatchedFile {
  std::string relative_path;
  std::string absolute_path;
  std::string filename;
  std::optional<FamilyScanFile> match_result;
};

struct VariantScan {
  std::string name;
  std::string path;
  std::vector<MatchedFile> files;
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  VariantStatus status = VariantStatus::Conforme;
  std::uint64_t total_files = 0;
};

struct FileEntry {
  std::string path;
  std::string filename;
};

struct SubfolderScan {
  std::string folder;
  std::string model_subfolder;
  std::vector<ModelFile> model_tree;
  std::vector<VariantScan> variants;
  std::vector<FileEntry> orphans;
  std::uint64_t total_variants = 0;
  std::uint64_t total_model_files = 0;
};

// A fleet's folders as a scan finds them (its machines, their programs, the
// programs missing or in excess, the orphans), no program compared.
// `model_folder` is the reference machine's folder.
struct FleetTree {
  std::string model_folder;
  SubfolderScan scan;
};

struct SearchHit {
  std::string variant_name;
  std::string variant_path;
  std::string file_path;
  MatchStatus status = MatchStatus::NotFound;
  std::optional<std::string> found_text;
  std::optional<std::string> context_line;
};

struct TextSearch {
  std::string search_text;
  std::uint64_t line = 0;
  std::uint64_t col_start = 0;
  std::uint64_t col_end = 0;
  std::string relative_file;
  std::vector<SearchHit> matches;
  std::uint64_t identical_count = 0;
  std::uint64_t different_count = 0;
  std::uint64_t not_found_count = 0;
};

void write_json(json::Writer& w, const FamilyScanFile& f);
void write_json(json::Writer& w, const FamilyScanResult& r);
void write_json(json::Writer& w, const ModelFile& f);
void write_json(json::Writer& w, const MatchedFile& f);
void write_json(json::Writer& w, const VariantScan& v);
void write_json(json::Writer& w, const FileEntry& f);
void write_json(json::Writer& w, const SubfolderScan& s);
// The compact form: a program whose absolute path is its folder's path, "/"
// and its relative path, and whose file name ends its relative path, is
// written as its relative path alone; any other as the object `ModelFile`
// writes. The folder of the reference's programs is "model_folder", of a
// machine's its "path".
void write_json(json::Writer& w, const FleetTree& t);
void write_json(json::Writer& w, const SearchHit& h);
void write_json(json::Writer& w, const TextSearch& t);

// A line trimmed of white space, without its leading block number (N and
// digits), white-space runs made one blank. Letter case is kept.
std::string normalize_family_line(std::string_view line);

// Every line of `text` (by `split_lines`), normalised.
std::vector<std::string> normalize_family_text(std::string_view text);

// True for a normalised "O1234", "O0012 (BRIDE)" or "o55;" line.
bool is_program_number_line(std::string_view line);

// A model prepared once for many comparisons.
struct ModelInputs {
  std::string text;
  std::vector<std::string> raw_lines;
  std::vector<std::string> lines;                                       // normalised, entry i from raw_lines[i]
  std::vector<bool> numbered;                                           // lines[i] is a program number line
  std::map<std::uint64_t, std::vector<std::size_t>> variables_by_line;  // indices into `variables`
  std::vector<ModelVariable> variables;
};
ModelInputs prepare_model(std::string text, std::vector<ModelVariable> variables);

// Reads the program at `file` and judges it against `model`; never fails:
// a read failure or an empty model is written into the record.
FamilyScanFile compare_with_model(const std::string& file, std::string filename, std::string relative_path,
                                  const ModelInputs& model, fichiers::Disque& disque);

// Every program below `folder` compared with `model`, with counts by class.
// Fails only for a path the system would cut short.
Result<FamilyScanResult> scan_family_folder(const std::string& folder, const Model& model, fichiers::Disque& disque);

// Every program of the fleet folder's machines compared with the reference
// machine's program of the same relative path. Fails only for a path the
// system would cut short.
Result<SubfolderScan> scan_subfolder_family(const std::string& folder, const std::string& model_subfolder,
                                            const VariablesByFile& variables_by_file, fichiers::Disque& disque);

// The folders of the same scan, without the comparisons.
Result<FleetTree> scan_subfolder_tree(const std::string& folder, const std::string& model_subfolder,
                                      fichiers::Disque& disque);

// What each machine's copy of `relative_file` holds at one line and span of
// characters. Fails when `relative_file` leaves the machine folder or a path
// would be cut short.
Result<TextSearch> search_text_in_family(const std::string& folder, const std::string& model_subfolder,
                                         const std::string& relative_file, const std::string& search_text,
                                         std::uint64_t line, std::uint64_t col_start, std::uint64_t col_end,
                                         fichiers::Disque& disque);

}  // namespace tornivex::skeleton

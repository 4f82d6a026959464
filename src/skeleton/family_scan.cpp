/*
 * Compares program files with a model, line by line after normalising, and gathers the findings
 * into records that the write_json functions write out. scan_family_folder judges one folder
 * against a model held in memory; scan_subfolder_family judges the folders beside a reference
 * folder against its programs, matched by relative path; search_text_in_family looks at one
 * position in each of those folders. A fleet scan walks the folders, prepares the reference,
 * compares on several threads and sorts last, because until then machines and programs are paired
 * by index. Raw paths open files; records get valid UTF-8.
 */
#include "skeleton/family_scan.h"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/path_text.h"
#include "core/utf8.h"
#include "fichiers/decodage.h"
#include "parser/lignes.h"
#include "skeleton/text.h"
#include "skeleton/walk.h"

namespace tornivex::skeleton {

std::string_view written_name(CompatibilityStatus s) {
  // The enumerator's value is the index, here and in the two functions below, so the names must
  // keep the order of the enum; a value without a name would read past the table.
  static constexpr std::string_view names[] = {"Compatible", "QuasiCompatible", "Incompatible"};
  return names[static_cast<int>(s)];
}

std::string_view written_name(VariantStatus s) {
  static constexpr std::string_view names[] = {"Conforme", "Partiel", "Incoherent"};
  return names[static_cast<int>(s)];
}

std::string_view written_name(MatchStatus s) {
  static constexpr std::string_view names[] = {"Identical", "Different", "NotFound"};
  return names[static_cast<int>(s)];
}

// Keys are listed by hand in these functions: a field added to a record does not reach the JSON
// until it gets its line here.
void write_json(json::Writer& w, const FamilyScanFile& f) {
  w.begin_object();
  w.field("path", f.path);
  w.field("filename", f.filename);
  w.field("relative_path", f.relative_path);
  w.field("status", f.status);
  w.field("values", f.values);
  w.field("diff_count", f.diff_count);
  w.field("diff_lines", f.diff_lines);
  w.field("line_count", f.line_count);
  w.field("error", f.error);
  w.end_object();
}

void write_json(json::Writer& w, const FamilyScanResult& r) {
  w.begin_object();
  w.field("folder", r.folder);
  w.field("total_files", r.total_files);
  w.field("compatible", r.compatible);
  w.field("quasi_compatible", r.quasi_compatible);
  w.field("incompatible", r.incompatible);
  w.field("errors", r.errors);
  w.field("files", r.files);
  w.end_object();
}

void write_json(json::Writer& w, const ModelFile& f) {
  w.begin_object();
  w.field("relative_path", f.relative_path);
  w.field("absolute_path", f.absolute_path);
  w.field("filename", f.filename);
  w.end_object();
}

void write_json(json::Writer& w, const MatchedFile& f) {
  w.begin_object();
  w.field("relative_path", f.relative_path);
  w.field("absolute_path", f.absolute_path);
  w.field("filename", f.filename);
  w.field("match_result", f.match_result);
  w.end_object();
}

void write_json(json::Writer& w, const VariantScan& v) {
  w.begin_object();
  w.field("name", v.name);
  w.field("path", v.path);
  w.field("files", v.files);
  w.field("missing", v.missing);
  w.field("extra", v.extra);
  w.field("status", v.status);
  w.field("total_files", v.total_files);
  w.end_object();
}

void write_json(json::Writer& w, const FileEntry& f) {
  w.begin_object();
  w.field("path", f.path);
  w.field("filename", f.filename);
  w.end_object();
}

void write_json(json::Writer& w, const SubfolderScan& s) {
  w.begin_object();
  w.field("folder", s.folder);
  w.field("model_subfolder", s.model_subfolder);
  w.field("model_tree", s.model_tree);
  w.field("variants", s.variants);
  w.field("orphans", s.orphans);
  w.field("total_variants", s.total_variants);
  w.field("total_model_files", s.total_model_files);
  w.end_object();
}

void write_json(json::Writer& w, const SearchHit& h) {
  w.begin_object();
  w.field("variant_name", h.variant_name);
  w.field("variant_path", h.variant_path);
  w.field("file_path", h.file_path);
  w.field("status", h.status);
  w.field("found_text", h.found_text);
  w.field("context_line", h.context_line);
  w.end_object();
}

void write_json(json::Writer& w, const TextSearch& t) {
  w.begin_object();
  w.field("search_text", t.search_text);
  w.field("line", t.line);
  w.field("col_start", t.col_start);
  w.field("col_end", t.col_end);
  w.field("relative_file", t.relative_file);
  w.field("matches", t.matches);
  w.field("identical_count", t.identical_count);
  w.field("different_count", t.different_count);
  w.field("not_found_count", t.not_found_count);
  w.end_object();
}

// ---- Normalisation ----------------------------------------------------------

namespace {

bool is_decimal_digit(char32_t c) {
  // ASCII is settled without ICU; beyond it the general category Nd decides, so digits of other
  // scripts count too.
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

// White space at `i`: its length in bytes, 0 when the character is not.
std::size_t space_at(std::string_view s, std::size_t i) {
  // Needs i < s.size(), which the callers test before each call. The length lets them step over a
  // white space of several bytes whole.
  const parser::Decoded d = parser::decode_utf8(s.data() + i, s.data() + s.size());
  return utf8::is_white_space(d.c) ? d.length : 0;
}

}  // namespace

std::string normalize_family_line(std::string_view line) {
  // Worked through: "  n120 G1   X5. " is trimmed, loses "n120 " and ends as "G1 X5.". Case is
  // kept, so "g1 X5." would still differ.
  std::string_view s = utf8::trim(line);
  // The block number: N (either case), digits, then any white space.
  if (!s.empty() && (s[0] == 'N' || s[0] == 'n')) {
    std::size_t i = 1;
    while (i < s.size()) {
      const parser::Decoded d = parser::decode_utf8(s.data() + i, s.data() + s.size());
      if (!is_decimal_digit(d.c)) break;
      i += d.length;
    }
    // At least one digit has to follow, so "NEXT" is left whole. The blank after the number is
    // optional: "N10G0" becomes "G0", and a line with a number alone becomes empty.
    if (i > 1) {
      while (i < s.size()) {
        const std::size_t n = space_at(s, i);
        if (n == 0) break;
        i += n;
      }
      s = utf8::trim(s.substr(i));
    }
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = space_at(s, i);
    if (n == 0) {
      out += s[i++];
      continue;
    }
    out += ' ';
    i += n;
    while (i < s.size()) {
      const std::size_t more = space_at(s, i);
      if (more == 0) break;
      i += more;
    }
  }
  return out;
}

std::vector<std::string> normalize_family_text(std::string_view text) {
  std::vector<std::string> lines;
  // One entry for each line, none dropped, so an index means the same line in the raw and the
  // normalised text.
  for (std::string_view line : split_lines(text)) lines.push_back(normalize_family_line(line));
  return lines;
}

bool is_program_number_line(std::string_view line) {
  std::string_view s = utf8::trim(line);
  if (s.size() < 2 || (s[0] != 'O' && s[0] != 'o') || !(s[1] >= '0' && s[1] <= '9')) return false;
  std::size_t i = 1;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  std::string_view rest = utf8::trim(s.substr(i));
  while (!rest.empty() && rest.back() == ';') rest.remove_suffix(1);
  // Trimmed again because a blank may stand before the semicolons: "O12 (A) ;;" leaves "(A) ",
  // then "(A)". A remainder such as "G0" makes it an ordinary line.
  rest = utf8::trim(rest);
  return rest.empty() || (rest.front() == '(' && rest.back() == ')');
}

// ---- Comparison -------------------------------------------------------------

ModelInputs prepare_model(std::string text, std::vector<ModelVariable> variables) {
  ModelInputs model;
  model.text = std::move(text);
  // Split from model.text, as the parameter has been moved from. raw_lines, lines and numbered
  // grow together, so one index serves all three.
  for (std::string_view raw : split_lines(model.text)) {
    model.raw_lines.emplace_back(raw);
    model.lines.push_back(normalize_family_line(raw));
    // Judged on the normalised line, so a block number before the O does not hide it.
    model.numbered.push_back(is_program_number_line(model.lines.back()));
  }
  model.variables = std::move(variables);
  // Positions, not pointers, so the map stays right when the model is copied or moved. A variable
  // whose line is past the end is never looked up by compare_text.
  for (std::size_t i = 0; i < model.variables.size(); ++i)
    model.variables_by_line[model.variables[i].line].push_back(i);
  return model;
}

namespace {

// The value that the normalised file line holds where the model line holds
// the variable; none when the line around it does not match.
std::optional<std::string> read_value(const ModelInputs& model, std::uint64_t index, const ModelVariable& v,
                                      std::string_view file_line) {
  // Past the model the line is empty, and its length 0 fails the column test below, so
  // model.lines[index] is read only for a real line.
  const std::string_view raw = index < model.raw_lines.size() ? std::string_view(model.raw_lines[index]) : "";
  // The columns are the page's UTF-16 units; a column inside a character
  // or past the end fails the reading.
  if (v.col_start >= utf16_length(raw) || v.col_start > v.col_end) return std::nullopt;
  const auto start = byte_of_utf16(raw, v.col_start);
  const auto end = byte_of_utf16(raw, v.col_end);
  if (!start || !end) return std::nullopt;
  const std::string_view text = raw.substr(*start, *end - *start);
  const std::string_view model_line = model.lines[index];
  // The columns belong to the raw line, and normalising may have shifted them, so the text is
  // searched for again. Model "N5 G0 X10. F200" is normalised to "G0 X10. F200", where "10."
  // starts at 4.
  const std::size_t p = model_line.find(text);
  if (p == std::string_view::npos) return std::nullopt;
  // With file line "G0 X25.5 F200" the first four characters agree, " F200" is found at 8, and the
  // value is characters 4 to 7, "25.5".
  if (file_line.substr(0, p) != model_line.substr(0, p)) return std::nullopt;
  // Nothing follows the variable on the model line, so the rest of the file line is the value, be
  // it empty.
  if (p + text.size() == model_line.size()) return std::string(file_line.substr(p));
  const std::string_view suffix = model_line.substr(p + text.size());
  const std::size_t q = file_line.find(suffix, p);
  if (q == std::string_view::npos) return std::nullopt;
  return std::string(file_line.substr(p, q - p));
}

CompatibilityStatus status_of(std::uint64_t diff_count) {
  if (diff_count == 0) return CompatibilityStatus::Compatible;
  // So 5 differing lines are still QuasiCompatible and 6 are Incompatible.
  if (diff_count <= 5) return CompatibilityStatus::QuasiCompatible;
  return CompatibilityStatus::Incompatible;
}

void add_defaults(const ModelInputs& model, FamilyScanFile& out) {
  // emplace leaves a name that is already there, so this has to come after the values are read
  // from the file.
  for (const auto& v : model.variables) out.values.emplace(v.name, v.default_value);
}

// Judges decoded text against the model (steps after reading).
void compare_text(std::string_view text, const ModelInputs& model, FamilyScanFile& out) {
  // The same text has the same lines: nothing to compare line by line.
  const bool same_text = text == model.text;
  // The views point into the caller's text, so they are good only during this call; what goes into
  // the record is copied.
  const std::vector<std::string_view> raw = same_text ? std::vector<std::string_view>{} : split_lines(text);
  out.line_count = same_text ? model.raw_lines.size() : raw.size();
  if (model.lines.empty()) {
    out.status = CompatibilityStatus::Incompatible;
    out.diff_count = out.line_count;
    out.error = "Modèle vide";
    return;
  }
  if (!same_text) {
    const std::size_t common = std::min(raw.size(), model.lines.size());
    for (std::size_t i = 0; i < common; ++i) {
      // Equal raw lines normalise alike.
      if (raw[i] == model.raw_lines[i]) continue;
      const std::string line = normalize_family_line(raw[i]);
      if (line == model.lines[i]) continue;
      // Two programs may carry different numbers and titles: "O1001 (A)" against "O1002 (B)" is no
      // difference.
      if (model.numbered[i] && is_program_number_line(line)) continue;
      bool same = false;
      auto on_line = model.variables_by_line.find(i);
      if (on_line != model.variables_by_line.end()) {
        // The line is accepted only if every variable on it can be read. A value that was read
        // stays in out.values even when another one fails and the line counts as different.
        same = true;
        for (std::size_t k : on_line->second) {
          const ModelVariable& v = model.variables[k];
          if (auto value = read_value(model, i, v, line))
            out.values.insert_or_assign(v.name, std::move(*value));
          else
            same = false;
        }
      }
      // Line numbers count from 0, like those of the variables.
      if (!same) out.diff_lines.push_back(i);
    }
    // Lines that only the longer text has differ one by one: a model of 100 lines and a file of
    // 103 add 100, 101 and 102.
    for (std::size_t i = common; i < std::max(raw.size(), model.lines.size()); ++i) out.diff_lines.push_back(i);
  }
  out.diff_count = out.diff_lines.size();
  add_defaults(model, out);
  out.status = status_of(out.diff_count);
}

FamilyScanFile named_record(std::string path, std::string filename, std::string relative_path) {
  FamilyScanFile out;
  out.path = std::move(path);
  out.filename = std::move(filename);
  out.relative_path = std::move(relative_path);
  return out;
}

FamilyScanFile failed_record(std::string path, std::string filename, std::string relative_path, std::string why) {
  FamilyScanFile out = named_record(std::move(path), std::move(filename), std::move(relative_path));
  // The file is counted as incompatible and as an error at once; see the tally in
  // scan_family_folder.
  out.status = CompatibilityStatus::Incompatible;
  out.error = std::move(why);
  return out;
}

}  // namespace

FamilyScanFile compare_with_model(const std::string& file, std::string filename, std::string relative_path,
                                  const ModelInputs& model, fichiers::Disque& disque) {
  // Opened by the raw path; the record gets the UTF-8 text, which may no longer name the file on
  // disk.
  auto bytes = read_regular_file(file, disque);
  if (!bytes)
    return failed_record(utf8::remplacer_invalides(file), std::move(filename), std::move(relative_path),
                         "Erreur lecture: " + bytes.error());
  FamilyScanFile out = named_record(utf8::remplacer_invalides(file), std::move(filename), std::move(relative_path));
  // The decoded text is a temporary that lives until the end of this statement, long enough
  // because compare_text keeps no view of it.
  compare_text(fichiers::decoder_texte(*bytes).texte, model, out);
  return out;
}

// ---- Scan of a family folder --------------------------------------------------

Result<FamilyScanResult> scan_family_folder(const std::string& folder, const Model& model, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(folder); !refus) return error(refus.error());
  // Prepared once for the whole folder, so the model is not normalised again for each file.
  const ModelInputs inputs = prepare_model(model.source, model.variables);
  FamilyScanResult result;
  result.folder = folder;
  for_each_program(
      folder,
      [&](const Entry& e) {
        const std::string relative = relative_to(e.path, folder).value_or(e.name);
        result.files.push_back(compare_with_model(e.path, utf8::remplacer_invalides(e.name),
                                                  utf8::remplacer_invalides(relative), inputs, disque));
      },
      disque);
  result.total_files = result.files.size();
  // Each file falls under one of the three statuses, so these add up to total_files; errors is a
  // separate count that overlaps incompatible.
  for (const auto& f : result.files) {
    if (f.status == CompatibilityStatus::Compatible) ++result.compatible;
    if (f.status == CompatibilityStatus::QuasiCompatible) ++result.quasi_compatible;
    if (f.status == CompatibilityStatus::Incompatible) ++result.incompatible;
    if (f.error) ++result.errors;
  }
  return result;
}

// ---- Scan of a fleet by sub-folders -------------------------------------------

namespace {

// A program found by a walk: its path on disk and its texts.
struct Program {
  // Raw bytes, for opening the file; the texts hold the UTF-8 forms used for matching and for the
  // JSON.
  std::string file;
  ModelFile texts;
};

std::vector<Program> programs_of(const std::string& folder, fichiers::Disque& disque) {
  std::vector<Program> out;
  for_each_program(
      folder,
      [&](const Entry& e) {
        const std::string relative = relative_to(e.path, folder).value_or(e.name);
        out.push_back({e.path, ModelFile{utf8::remplacer_invalides(relative), utf8::remplacer_invalides(e.path),
                                         utf8::remplacer_invalides(e.name)}});
      },
      disque);
  // By text, so the order does not hang on the walk; programs whose texts are equal keep the
  // walk's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Program& a, const Program& b) { return a.texts.relative_path < b.texts.relative_path; });
  return out;
}

// The reference's programs, each read and prepared once per scan, before
// the machines are compared with them (from several threads).
class Reference {
 public:
  Reference(const std::vector<Program>& tree, const VariablesByFile& variables, fichiers::Disque& disque)
      : disque_(disque) {
    for (const auto& p : tree) {
      // The entry is made before the read, so a program that cannot be read still answers has()
      // and the failure shows on each machine that holds it.
      Prepared& prepared = by_relative_[p.texts.relative_path];
      auto bytes = read_regular_file(p.file, disque);
      if (!bytes) {
        prepared.failure = "Erreur lecture modèle: " + bytes.error();
        continue;
      }
      // A program without variables gets an empty list; its lines then have to match once
      // normalised, program numbers aside.
      auto found = variables.find(p.texts.relative_path);
      prepared.model = prepare_model(fichiers::decoder_texte(*bytes).texte,
                                     found == variables.end() ? std::vector<ModelVariable>{} : found->second);
    }
  }

  bool has(const std::string& relative) const { return by_relative_.count(relative) != 0; }

  FamilyScanFile compare(const Program& machine_program) const {
    // at() throws for an unknown path, so has() must be asked first. The map and its entries are
    // only read here, which lets several threads compare at once.
    const Prepared& prepared = by_relative_.at(machine_program.texts.relative_path);
    const ModelFile& t = machine_program.texts;
    if (!prepared.model) return failed_record(t.absolute_path, t.filename, t.relative_path, prepared.failure);
    return compare_with_model(machine_program.file, t.filename, t.relative_path, *prepared.model, disque_);
  }

 private:
  struct Prepared {
    std::optional<ModelInputs> model;
    std::string failure;
  };
  std::unordered_map<std::string, Prepared> by_relative_;
  // Borrowed: it must outlive this object, and the comparing threads share it.
  fichiers::Disque& disque_;
};

// One machine's programs and how its tree differs from the reference's;
// nothing compared yet. `programs` receives the walk, in the order of
// `files`, for the comparisons.
VariantScan machine_tree(const Entry& entry, const std::vector<Program>& tree,
                         const std::unordered_set<std::string_view>& in_tree, std::vector<Program>& programs,
                         fichiers::Disque& disque) {
  VariantScan machine;
  machine.name = utf8::remplacer_invalides(entry.name);
  machine.path = utf8::remplacer_invalides(entry.path);
  programs = programs_of(entry.path, disque);
  // Views into the strings of the programs, which therefore must not change while the set is in
  // use.
  std::unordered_set<std::string_view> held;
  for (const auto& p : programs) held.insert(p.texts.relative_path);
  for (const auto& r : tree)
    if (!held.count(r.texts.relative_path)) machine.missing.push_back(r.texts.relative_path);
  for (const auto& p : programs) {
    MatchedFile matched;
    matched.relative_path = p.texts.relative_path;
    matched.absolute_path = p.texts.absolute_path;
    matched.filename = p.texts.filename;
    if (!in_tree.count(p.texts.relative_path)) machine.extra.push_back(p.texts.relative_path);
    machine.files.push_back(std::move(matched));
  }
  // An extra program outweighs a missing one: a machine with both is Incoherent.
  machine.status = !machine.extra.empty()     ? VariantStatus::Incoherent
                   : !machine.missing.empty() ? VariantStatus::Partiel
                                              : VariantStatus::Conforme;
  machine.total_files = machine.files.size();
  return machine;
}

// Runs `job(i)` for every i below `count` on up to eight threads: the
// machines of a fleet are read and compared independently of each other.
template <class Job>
void run_shared(std::size_t count, const Job& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // fetch_add hands out each index once, so a thread that finishes early takes the next machine
    // and no job runs twice.
    for (std::size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  // 20 machines on 16 cores give 8 threads, the calling one included. An unknown core count is
  // reported as 0, and then this thread does all the work.
  const std::size_t wanted = std::min<std::size_t>({count, std::thread::hardware_concurrency(), 8});
  std::vector<std::thread> helpers;
  try {
    for (std::size_t k = 1; k < wanted; ++k) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than wished: those started and this one share the work.
  }
  work();
  // The threads refer to next and job, so they have to end before this returns; joining also makes
  // their results visible to the caller.
  for (auto& t : helpers) t.join();
}

// A fleet's folders walked: the scan without comparisons, the reference's
// programs and each machine's, in the order of `scan.variants` (not sorted
// yet).
struct FleetWalk {
  SubfolderScan scan;
  std::string model_folder;
  std::vector<Program> tree;
  // programs[i][k] is the program behind scan.variants[i].files[k]; sorting one side alone breaks
  // the pairing.
  std::vector<std::vector<Program>> programs;
};

Result<FleetWalk> walk_fleet(const std::string& folder, const std::string& model_subfolder,
                             fichiers::Disque& disque) {
  for (const std::string* path : {&folder, &model_subfolder})
    if (auto refus = fichiers::verifier_chemin(*path); !refus) return error(refus.error());
  FleetWalk walk;
  SubfolderScan& scan = walk.scan;
  scan.folder = folder;
  scan.model_subfolder = model_subfolder;
  const std::string reference_folder = join(folder, model_subfolder);
  walk.model_folder = utf8::remplacer_invalides(reference_folder);
  // Without the reference folder the tree is empty, and each program on a machine then counts as
  // extra.
  if (fichiers::est_dossier(disque, reference_folder)) walk.tree = programs_of(reference_folder, disque);
  for (const auto& p : walk.tree) scan.model_tree.push_back(p.texts);

  // A folder that cannot be listed is no failure here: the walk comes back without machines.
  const auto entries = list_folder(folder, disque);
  if (!entries) return walk;

  std::vector<const Entry*> machines;
  for (const Entry& e : *entries) {
    if (!e.is_dir) {
      if (has_program_extension(e.name)) scan.orphans.push_back({utf8::remplacer_invalides(e.path), utf8::remplacer_invalides(e.name)});
    } else if (!is_ignored_folder(e.name) && utf8::remplacer_invalides(e.name) != model_subfolder) {
      machines.push_back(&e);
    }
  }
  std::unordered_set<std::string_view> in_tree;
  for (const auto& p : walk.tree) in_tree.insert(p.texts.relative_path);
  // Both sized before the threads start: each job writes its own slot, so neither a lock nor a
  // reallocation comes into play.
  scan.variants.resize(machines.size());
  walk.programs.resize(machines.size());
  run_shared(machines.size(), [&](std::size_t i) {
    scan.variants[i] = machine_tree(*machines[i], walk.tree, in_tree, walk.programs[i], disque);
  });
  scan.total_variants = scan.variants.size();
  scan.total_model_files = scan.model_tree.size();
  return walk;
}

void sort_machines(SubfolderScan& scan) {
  // Moves the variants but not FleetWalk::programs, so it has to come after the comparisons.
  std::stable_sort(scan.variants.begin(), scan.variants.end(),
                   [](const VariantScan& a, const VariantScan& b) { return a.name < b.name; });
}

// A program written as its relative path alone when the rest follows from
// it: its absolute path is `base`, "/" and the relative path, and its file
// name ends the relative path.
template <class File>
void write_program(json::Writer& w, const std::string& base, const File& f) {
  const std::string& relative = f.relative_path;
  const std::size_t slash = relative.rfind('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(relative) : std::string_view(relative).substr(slash + 1);
  // The length is tested first, which keeps the index base.size() within the path. Base "/m/A" and
  // "sub/1.nc" give 4 + 1 + 8 = 13, the length of "/m/A/sub/1.nc", so only "sub/1.nc" is written.
  if (f.absolute_path.size() == base.size() + 1 + relative.size() && f.absolute_path.starts_with(base) &&
      f.absolute_path[base.size()] == '/' && f.absolute_path.ends_with(relative) && f.filename == last) {
    w.value(relative);
    return;
  }
  w.begin_object();
  w.field("relative_path", relative);
  w.field("absolute_path", f.absolute_path);
  w.field("filename", f.filename);
  w.end_object();
}

template <class File>
void write_programs(json::Writer& w, std::string_view key, const std::string& base, const std::vector<File>& list) {
  w.key(key);
  w.begin_array();
  for (const auto& f : list) write_program(w, base, f);
  w.end_array();
}

}  // namespace

void write_json(json::Writer& w, const FleetTree& t) {
  const SubfolderScan& s = t.scan;
  w.begin_object();
  w.field("folder", s.folder);
  w.field("model_subfolder", s.model_subfolder);
  // Written because it is the base from which shortened model_tree paths are rebuilt, as "path" is
  // for each machine's files.
  w.field("model_folder", t.model_folder);
  write_programs(w, "model_tree", t.model_folder, s.model_tree);
  w.key("variants");
  w.begin_array();
  for (const auto& v : s.variants) {
    w.begin_object();
    w.field("name", v.name);
    w.field("path", v.path);
    write_programs(w, "files", v.path, v.files);
    w.field("missing", v.missing);
    w.field("extra", v.extra);
    w.field("status", v.status);
    w.field("total_files", v.total_files);
    w.end_object();
  }
  w.end_array();
  w.field("orphans", s.orphans);
  w.field("total_variants", s.total_variants);
  w.field("total_model_files", s.total_model_files);
  w.end_object();
}

Result<SubfolderScan> scan_subfolder_family(const std::string& folder, const std::string& model_subfolder,
                                            const VariablesByFile& variables_by_file, fichiers::Disque& disque) {
  auto walk = walk_fleet(folder, model_subfolder, disque);
  if (!walk) return error(walk.error());
  SubfolderScan& scan = walk->scan;
  if (!scan.variants.empty()) {
    // Complete before the threads start, which then only read it.
    const Reference reference(walk->tree, variables_by_file, disque);
    run_shared(scan.variants.size(), [&](std::size_t i) {
      const std::vector<Program>& programs = walk->programs[i];
      std::vector<MatchedFile>& files = scan.variants[i].files;
      // match_result is left untouched for a program that the reference does not have;
      // machine_tree has listed it as extra.
      for (std::size_t k = 0; k < files.size(); ++k)
        if (reference.has(files[k].relative_path)) files[k].match_result = reference.compare(programs[k]);
    });
  }
  sort_machines(scan);
  // scan is a reference into walk, so without the move the whole result would be copied.
  return std::move(scan);
}

Result<FleetTree> scan_subfolder_tree(const std::string& folder, const std::string& model_subfolder,
                                      fichiers::Disque& disque) {
  auto walk = walk_fleet(folder, model_subfolder, disque);
  if (!walk) return error(walk.error());
  sort_machines(walk->scan);
  return FleetTree{std::move(walk->model_folder), std::move(walk->scan)};
}

// ---- Text check across a fleet ------------------------------------------------

namespace {

// A relative path that stays inside the folder it is joined to.
bool stays_inside(std::string_view relative) {
  if (!relative.empty() && relative[0] == '/') return false;
  std::size_t i = 0;
  // The <= lets the piece after a trailing slash be seen too. Only a whole piece counts: "a/../b"
  // is refused, "a..b" is not.
  while (i <= relative.size()) {
    std::size_t slash = relative.find('/', i);
    if (slash == std::string_view::npos) slash = relative.size();
    if (relative.substr(i, slash - i) == "..") return false;
    i = slash + 1;
  }
  return true;
}

SearchHit look_up(const Entry& machine, const std::string& relative_file, const std::string& search_text,
                  std::uint64_t line, std::uint64_t col_start, std::uint64_t col_end, fichiers::Disque& disque) {
  const std::string file = join(machine.path, relative_file);
  SearchHit hit;
  hit.variant_name = utf8::remplacer_invalides(machine.name);
  hit.variant_path = utf8::remplacer_invalides(machine.path);
  hit.file_path = utf8::remplacer_invalides(file);
  struct stat st;
  // A missing file or a folder of that name leaves the hit without text or context line.
  if (disque.examiner(file, st) || S_ISDIR(st.st_mode)) return hit;
  auto bytes = read_regular_file(file, disque);
  if (!bytes) {
    hit.context_line = "(erreur lecture)";
    return hit;
  }
  const std::string text = fichiers::decoder_texte(*bytes).texte;
  const auto lines = split_lines(text);
  if (line >= lines.size()) {
    hit.context_line = "(seulement " + std::to_string(lines.size()) + " lignes)";
    return hit;
  }
  hit.context_line = std::string(lines[line]);
  parser::LineChars chars;
  chars.assign(lines[line]);
  // The line exists but is too short: Different, with no found_text.
  if (col_start >= chars.size()) {
    hit.status = MatchStatus::Different;
    return hit;
  }
  // A span whose end comes before its start runs to the end of the line.
  const std::size_t end = col_end < col_start ? chars.size() : std::min<std::uint64_t>(col_end, chars.size());
  // An end past the line has been cut to it: 4 to 20 on a line of 10 characters takes characters 4
  // to 9.
  hit.found_text = std::string(chars.text(col_start, end));
  // Compared as it stands, without normalising, so case and spaces count.
  hit.status = *hit.found_text == search_text ? MatchStatus::Identical : MatchStatus::Different;
  return hit;
}

}  // namespace

Result<TextSearch> search_text_in_family(const std::string& folder, const std::string& model_subfolder,
                                         const std::string& relative_file, const std::string& search_text,
                                         std::uint64_t line, std::uint64_t col_start, std::uint64_t col_end,
                                         fichiers::Disque& disque) {
  std::fprintf(stderr, "[search_text_in_family_cmd] folder=%s model=%s file=%s text=%s line=%llu col=%llu..%llu\n",
               folder.c_str(), model_subfolder.c_str(), relative_file.c_str(), search_text.c_str(),
               static_cast<unsigned long long>(line), static_cast<unsigned long long>(col_start),
               static_cast<unsigned long long>(col_end));
  for (const std::string* path : {&folder, &model_subfolder, &relative_file})
    if (auto refus = fichiers::verifier_chemin(*path); !refus) return error(refus.error());
  // The path is joined to each machine's folder, so one that starts with a slash or climbs with
  // ".." is turned away before any lookup.
  if (!stays_inside(relative_file)) return error("Chemin relatif refusé : " + chemin_message(relative_file));
  TextSearch result;
  result.search_text = search_text;
  result.line = line;
  result.col_start = col_start;
  result.col_end = col_end;
  result.relative_file = relative_file;
  // A folder that cannot be listed gives a result with no matches, not an error.
  if (const auto entries = list_folder(folder, disque)) {
    for (const Entry& e : *entries) {
      // The same choice as in walk_fleet, so the reference is not searched.
      if (!e.is_dir || is_ignored_folder(e.name) || utf8::remplacer_invalides(e.name) == model_subfolder) continue;
      result.matches.push_back(look_up(e, relative_file, search_text, line, col_start, col_end, disque));
    }
  }
  std::stable_sort(result.matches.begin(), result.matches.end(),
                   [](const SearchHit& a, const SearchHit& b) { return a.variant_name < b.variant_name; });
  for (const auto& hit : result.matches) {
    if (hit.status == MatchStatus::Identical) ++result.identical_count;
    if (hit.status == MatchStatus::Different) ++result.different_count;
    if (hit.status == MatchStatus::NotFound) ++result.not_found_count;
  }
  std::fprintf(stderr, "[search_text_in_family_cmd] done: %zu matches\n", result.matches.size());
  return result;
}

}  // namespace tornivex::skeleton

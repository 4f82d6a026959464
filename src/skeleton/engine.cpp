/*
 * Builds program texts from a model: a source text plus variables that each mark a span of it.
 * validate_model reports spans that do not fit the source or overlap; generate_code puts values
 * into the spans and skips those it cannot place instead of failing. generate_variant and
 * retrofit_family both go through generate_code, so a variant's text is derived from its values
 * the same way in both. Lines and columns count from 0, and columns are UTF-16 units.
 */
#include "skeleton/engine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "skeleton/system.h"
#include "skeleton/text.h"

namespace tornivex::skeleton {

std::string new_uuid() {
  std::string hex = random_hex(16);
  hex[12] = '4';  // version 4
  // Only the two low bits of the random digit survive: 'f' is 15, 15 & 3 is 3, which gives 'b'.
  // The letter branch expects lowercase hex.
  const int high = hex[16] <= '9' ? hex[16] - '0' : hex[16] - 'a' + 10;
  hex[16] = "89ab"[high & 3];  // RFC 4122 variant
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' +
         hex.substr(20);
}

std::string now_rfc3339() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm utc;
  gmtime_r(&now.tv_sec, &utc);
  char text[48];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // The fewest of 3, 6 or 9 digits that show the reading exactly.
  const long ns = now.tv_nsec;
  // The coarsest unit is tried first: 120000000 ns prints .120, while 1500000 ns leaves a
  // remainder and prints .001500. A reading on the whole second prints no fraction.
  if (ns % 1000000 == 0 && ns != 0)
    n += std::snprintf(text + n, sizeof text - n, ".%03ld", ns / 1000000);
  else if (ns % 1000 == 0 && ns != 0)
    n += std::snprintf(text + n, sizeof text - n, ".%06ld", ns / 1000);
  else if (ns != 0)
    n += std::snprintf(text + n, sizeof text - n, ".%09ld", ns);
  return std::string(text, n) + "+00:00";
}

Model create_model(std::string source, std::vector<ModelVariable> variables, std::string name) {
  // One reading fills both stamps, so they are equal on a new model.
  std::string now = now_rfc3339();
  return Model{new_uuid(), std::move(name), std::nullopt, std::move(source), std::move(variables), now, now};
}

namespace {

std::string text(std::uint64_t n) { return std::to_string(n); }

std::uint64_t last_line(const ModelVariable& v) { return v.end_line ? *v.end_line : v.line; }

// An end line equal to the start counts as a single-line span, where the columns apply; a block
// replaces whole lines.
bool is_block(const ModelVariable& v) { return v.end_line && *v.end_line > v.line; }

const std::string& value_of(const ModelVariable& v, const Values& values) {
  auto found = values.find(v.name);
  return found == values.end() ? v.default_value : found->second;
}

}  // namespace

std::vector<std::string> validate_model(const Model& model) {
  const auto lines = split_lines(model.source);
  const std::uint64_t count = lines.size();
  if (model.variables.empty()) return {"Le modèle doit avoir au moins une variable"};
  std::vector<std::string> messages;
  const auto& vars = model.variables;
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const ModelVariable& v = vars[i];
    const std::string who = "Variable '" + v.name + "': ";
    // Without its line there is nothing to measure, so the other tests of this variable are
    // skipped; an earlier variable is still paired with it.
    if (v.line >= count) {
      messages.push_back(who + "ligne " + text(v.line) + " dépasse le programme (" + text(count) + " lignes)");
      continue;
    }
    // Columns and lengths in the page's UTF-16 units.
    const std::uint64_t length = utf16_length(lines[v.line]);
    // The end column is exclusive, so it may equal the length.
    if (v.col_start > length || v.col_end > length)
      messages.push_back(who + "colonnes " + text(v.col_start) + "-" + text(v.col_end) + " dépassent la ligne " +
                         text(v.line) + " (" + text(length) + " car.)");
    if (v.col_end < v.col_start)
      messages.push_back(who + "début colonne (" + text(v.col_start) + ") après fin (" + text(v.col_end) + ")");
    if (v.end_line && *v.end_line >= count)
      messages.push_back(who + "ligne de fin " + text(*v.end_line) + " dépasse le programme (" + text(count) +
                         " lignes)");
    if (v.end_line && *v.end_line < v.line)
      messages.push_back(who + "ligne de fin (" + text(*v.end_line) + ") avant ligne de début (" + text(v.line) + ")");
    for (std::size_t j = i + 1; j < vars.size(); ++j) {
      const ModelVariable& w = vars[j];
      if (v.line > last_line(w) || w.line > last_line(v)) continue;
      const std::string pair = "Variables '" + v.name + "' et '" + w.name + "' se chevauchent (";
      // Columns decide only between two single-line spans: 2-5 and 5-8 on one line touch without
      // overlapping. As soon as one is a block, a shared line is enough.
      if (last_line(v) == v.line && last_line(w) == w.line) {
        if (v.col_start < w.col_end && w.col_start < v.col_end)
          messages.push_back(pair + "ligne " + text(v.line) + ", col " + text(v.col_start) + "-" + text(v.col_end) +
                             " vs " + text(w.col_start) + "-" + text(w.col_end) + ")");
      } else {
        messages.push_back(pair + "lignes " + text(v.line) + "-" + text(last_line(v)) + " vs " + text(w.line) + "-" +
                           text(last_line(w)) + ")");
      }
    }
  }
  return messages;
}

std::string generate_code(std::string_view source, const std::vector<ModelVariable>& variables, const Values& values) {
  std::vector<std::string> lines;
  for (std::string_view l : split_lines(source)) lines.emplace_back(l);

  std::vector<const ModelVariable*> blocks, singles;
  for (const auto& v : variables) (is_block(v) ? blocks : singles).push_back(&v);
  // From the bottom up, because a value may have more or fewer lines than its block, and replacing
  // the lower block first leaves the line numbers of the upper ones valid.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const ModelVariable* a, const ModelVariable* b) { return a->line > b->line; });
  for (const ModelVariable* v : blocks) {
    if (v->line >= lines.size() || *v->end_line >= lines.size()) continue;
    std::vector<std::string> replacement;
    for (std::string_view l : split_lines(value_of(*v, values))) replacement.emplace_back(l);
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(v->line);
    // end_line is included, hence the + 1: a block 2 to 4 erases three lines, and the value goes
    // in at index 2.
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(*v->end_line) + 1;
    lines.insert(lines.erase(first, last), replacement.begin(), replacement.end());
  }

  // Within a line the rightmost span goes first: in "X10 Y20", replacing 5-7 before 1-3 keeps both
  // positions right even when 10 becomes 100.
  std::stable_sort(singles.begin(), singles.end(), [](const ModelVariable* a, const ModelVariable* b) {
    return a->line != b->line ? a->line > b->line : a->col_start > b->col_start;
  });
  for (const ModelVariable* v : singles) {
    if (v->line >= lines.size()) continue;
    std::string& line = lines[v->line];
    const std::uint64_t length = utf16_length(line);
    // Columns past the end are cut to it: 4-9 on a line of 6 units replaces units 4 and 5.
    const std::uint64_t s = std::min(v->col_start, length);
    if (v->col_end < s) continue;
    // A column inside a character (half of a surrogate pair) cuts nothing.
    const auto start = byte_of_utf16(line, s);
    const auto end = byte_of_utf16(line, std::min(v->col_end, length));
    if (!start || !end) continue;
    line = line.substr(0, *start) + value_of(*v, values) + line.substr(*end);
  }

  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

Variant generate_variant(const Model& model, Values values, std::string name) {
  std::string code = generate_code(model.source, model.variables, values);
  return Variant{new_uuid(), std::move(name), model.id, std::move(values), std::move(code), false, now_rfc3339()};
}

void retrofit_family(Family& family, const std::string& var_name, const std::string& new_default,
                     const std::vector<std::string>& apply_to) {
  for (auto& v : family.model.variables)
    if (v.name == var_name) v.default_value = new_default;
  family.model.updated_at = now_rfc3339();
  for (auto& variant : family.variants) {
    const bool chosen = std::any_of(apply_to.begin(), apply_to.end(), [&](const std::string& wanted) {
      return wanted == variant.name || wanted == variant.id;
    });
    // Variants not chosen keep their values and their text, even where the text was made from the
    // former default.
    if (!chosen) continue;
    variant.values.insert_or_assign(var_name, new_default);
    // Regenerating replaces the whole text, manual edits included, which is why the flag is
    // cleared after it.
    variant.generated_code = generate_code(family.model.source, family.model.variables, variant.values);
    variant.manually_modified = false;
  }
}

}  // namespace tornivex::skeleton

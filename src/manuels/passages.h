#pragma once

// Passages: overlapping windows of a manual page's text, the unit that the
// manual search scores and returns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "json/writer.h"

namespace tornivex::manuels {

struct Passage {
  std::string manuel;       // the PDF's file name
  std::uint64_t page = 0;   // counted from 1
  std::string texte;        // trimmed, never empty
  bool operator==(const Passage&) const = default;
};
void write_json(json::Writer& w, const Passage& p);

// Cuts each page into windows of at most `fenetre` characters overlapping by
// `recouvrement`, preferably ending at a line feed in the window's second
// half; pages of fewer than 40 characters give nothing.
std::vector<Passage> decouper_pages(const std::string& manuel, const std::vector<std::string>& pages,
                                    std::size_t fenetre, std::size_t recouvrement);

// "{manuel} — page {page}\n{texte}" for each passage: what is embedded.
std::vector<std::string> texte_passage(const std::vector<Passage>& passages);

}  // namespace tornivex::manuels

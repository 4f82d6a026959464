/*
 * Keeps a few recent texts under names, so that a request can name one, or send only the lines
 * that differ from it, instead of the whole text. Decoding a KeptText parameter builds the text
 * through named_text and replace_lines, then stores it for later requests. The store is one
 * process-wide list, guarded by a mutex and ordered from least to most recently used.
 */
#include "ipc/kept_texts.h"

#include <algorithm>

namespace tornivex::ipc {

void KeptTexts::keep(std::string name, NamedText text) {
  std::lock_guard lock(mutex_);
  std::erase_if(texts_, [&](const auto& kept) { return kept.first == name; });
  texts_.emplace_back(std::move(name), std::move(text));
  while (texts_.size() > capacity_) texts_.pop_front();
}

// A lookup counts as a use: the entry moves to the back, which delays its eviction by keep. An
// unknown name gives a NamedText with a null text, which callers test before dereferencing.
NamedText KeptTexts::find(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(texts_.begin(), texts_.end(), [&](const auto& kept) { return kept.first == name; });
  if (found == texts_.end()) return {};
  auto kept = std::move(*found);
  texts_.erase(found);
  texts_.push_back(std::move(kept));
  return texts_.back().second;
}

KeptTexts& kept_texts() {
  // A few programs: the states of the tabs sent last.
  static KeptTexts texts(4);
  return texts;
}

namespace {

// The offset where line `number` (from 1) of `text` starts, or npos past its last line.
std::size_t line_start(std::string_view text, std::size_t number) {
  std::size_t at = 0;
  for (std::size_t n = 1; n < number; ++n) {
    at = text.find('\n', at);
    if (at == std::string_view::npos) return at;
    ++at;
  }
  return at;
}

constexpr const char* kMissingLines = "lignes absentes du texte de base";

Result<NamedText> named_text(const std::optional<std::string>& base, std::uint32_t first, std::uint32_t last,
                             std::string source, std::string refusal) {
  if (!base) return NamedText{std::make_shared<const std::string>(std::move(source)), std::move(refusal)};
  NamedText kept = kept_texts().find(*base);
  if (!kept.text) return error("texte de base inconnu : " + *base);
  if (first == 0 && last == 0 && source.empty()) return kept;
  auto text = replace_lines(*kept.text, first, last, source);
  if (!text) return error(text.error());
  if (refusal.empty()) refusal = std::move(kept.refusal);
  return NamedText{std::make_shared<const std::string>(std::move(text).value()), std::move(refusal)};
}

}  // namespace

Result<std::string> replace_lines(std::string_view base, std::size_t first, std::size_t last, std::string_view lines) {
  const std::size_t from = first == 0 || last < first ? std::string_view::npos : line_start(base, first);
  if (from == std::string_view::npos) return error(kMissingLines);
  // Counted from `from`, where line `first` is number 1. With base "a\nb\nc", first = last = 2 and
  // lines "X", `from` is 2, `next` is 2 and `to` is 3, the line feed after b, which stays: the
  // result is "a\nX\nc".
  const std::size_t next = line_start(base.substr(from), last - first + 2);
  std::size_t to = base.size();
  if (next != std::string_view::npos) {
    to = from + next - 1;
  } else if (line_start(base.substr(from), last - first + 1) == std::string_view::npos) {
    return error(kMissingLines);
  }
  std::string text;
  text.reserve(from + lines.size() + (base.size() - to));
  text.append(base.substr(0, from)).append(lines).append(base.substr(to));
  return text;
}

Result<NamedText> decode(const Call& call, const KeptText&) {
  auto texte = decode(call, Text{"texte"});
  if (!texte) return error(texte.error());
  auto base = decode(call, OptionalText{"base"});
  if (!base) return error(base.error());
  auto first = decode(call, U32{"first"});
  if (!first) return error(first.error());
  auto last = decode(call, U32{"last"});
  if (!last) return error(last.error());
  // As ReadOnlyText, a lone surrogate does not fail the decoding; its refusal is kept beside the
  // text, for the command to apply.
  auto source = decode(call, ReadOnlyText{"source"});
  if (!source) return error(source.error());
  auto text = named_text(*base, *first, *last, std::move(source).value(),
                         lone_surrogate_refusal(call.payload.lone_surrogates, "source").value_or(""));
  if (!text) return error(text.error());
  kept_texts().keep(*texte, *text);
  // The base stays as recent as the texts built on it: several requests on
  // one base at once push none of them out of the places.
  if (*base && **base != *texte) kept_texts().find(**base);
  return text;
}

}  // namespace tornivex::ipc

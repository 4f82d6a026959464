#include "ipc/kept_texts.h"

#include <algorithm>

namespace tornivex::ipc {

void KeptTexts::keep(std::string name, std::shared_ptr<const std::string> text) {
  std::lock_guard lock(mutex_);
  std::erase_if(texts_, [&](const auto& kept) { return kept.first == name; });
  texts_.emplace_back(std::move(name), std::move(text));
  while (texts_.size() > capacity_) texts_.pop_front();
}

std::shared_ptr<const std::string> KeptTexts::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(texts_.begin(), texts_.end(), [&](const auto& kept) { return kept.first == name; });
  return found == texts_.end() ? nullptr : found->second;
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

}  // namespace

Result<std::string> replace_lines(std::string_view base, std::size_t first, std::size_t last, std::string_view lines) {
  const std::size_t from = first == 0 || last < first ? std::string_view::npos : line_start(base, first);
  if (from == std::string_view::npos) return error("lignes absentes du texte de base");
  const std::size_t next = line_start(base.substr(from), last - first + 2);
  std::size_t to = base.size();
  if (next != std::string_view::npos) {
    to = from + next - 1;
  } else if (line_start(base.substr(from), last - first + 1) == std::string_view::npos) {
    return error("lignes absentes du texte de base");
  }
  std::string text;
  text.reserve(from + lines.size() + (base.size() - to));
  text.append(base.substr(0, from)).append(lines).append(base.substr(to));
  return text;
}

}  // namespace tornivex::ipc

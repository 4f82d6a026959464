#pragma once

// The program texts the page sent last, by the names the page gave them:
// the next command on a program (its check, its tool path, its backup) sends
// only the lines that changed since, or nothing when the text is kept as it is.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "ipc/dispatcher.h"

namespace tornivex::ipc {

// A text as the page named it. `refusal` is empty when the text holds exactly
// what the page has; otherwise it says why not (a lone UTF-16 surrogate read
// as U+FFFD): fit to read, never to write as the user's text.
struct NamedText {
  std::shared_ptr<const std::string> text;
  std::string refusal;
};

class KeptTexts {
 public:
  explicit KeptTexts(std::size_t capacity) : capacity_(capacity) {}

  // Keeps `text` under `name` as the newest; the least recently used text
  // goes past the capacity.
  void keep(std::string name, NamedText text);
  // The text kept under `name`, then the newest (null text when none is:
  // never kept, or gone).
  NamedText find(std::string_view name);

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::deque<std::pair<std::string, NamedText>> texts_;
};

// The texts kept for every command of the page: a name stands for one state
// of a program, whichever command sent it.
KeptTexts& kept_texts();

// `base` with its lines `first` to `last` (counted from 1, split at "\n")
// replaced by `lines`; an error when `base` has no such lines.
Result<std::string> replace_lines(std::string_view base, std::size_t first, std::size_t last, std::string_view lines);

// The parameters "texte", "base", "first", "last" and "source" of a command
// on a kept text. Without `base`, the text is `source`; with it, the kept
// text `base` with its lines `first` to `last` replaced by `source`, or the
// kept text as it is when `first` and `last` are 0 and `source` is empty.
// The text is kept under the name `texte`, then its base is used again.
struct KeptText {};

Result<NamedText> decode(const Call& call, const KeptText&);

}  // namespace tornivex::ipc

#pragma once

// The program texts the page had checked last, by the names the page gave
// them: the next check of a program sends only the lines that changed since.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace tornivex::ipc {

class KeptTexts {
 public:
  explicit KeptTexts(std::size_t capacity) : capacity_(capacity) {}

  // Keeps `text` under `name`; the oldest text goes past the capacity.
  void keep(std::string name, std::shared_ptr<const std::string> text);
  // The text kept under `name`, or null when none is (never kept, or gone).
  std::shared_ptr<const std::string> find(std::string_view name) const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::shared_ptr<const std::string>>> texts_;
};

// `base` with its lines `first` to `last` (counted from 1, split at "\n")
// replaced by `lines`; an error when `base` has no such lines.
Result<std::string> replace_lines(std::string_view base, std::size_t first, std::size_t last, std::string_view lines);

}  // namespace tornivex::ipc

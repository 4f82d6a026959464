#pragma once

// Argument kinds of the commands: how each parameter is read from the JSON
// object that the page sends. Each kind names its key, the C++ type the body
// receives, and the text that errors show for what was expected.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app_handle.h"
#include "core/result.h"
#include "json/lecture.h"
#include "lancement/fichiers_lancement.h"

namespace tornivex::fichiers {
class Disque;
}

namespace tornivex::ipc {

using Json = nlohmann::json;
using TextMap = std::map<std::string, std::string>;

using json::invalid_type;
using json::invalid_value;
using json::read_unsigned;

struct Text {
  std::string_view key;
  using type = std::string;
  static Result<type> read(const Json& v);
};

// A text the command only reads (checks, draws, looks up) and never hands
// back as the user's text: a lone UTF-16 surrogate in it reads as U+FFFD,
// one character in its place, so that columns stay right. Every other
// argument refuses one, naming the argument and the line.
struct ReadOnlyText {
  std::string_view key;
  using type = std::string;
  static Result<type> read(const Json& v) { return Text::read(v); }
};

struct OptionalText {
  std::string_view key;
  using type = std::optional<std::string>;
  static Result<type> read(const Json& v);
};

struct U32 {
  std::string_view key;
  using type = std::uint32_t;
  static Result<type> read(const Json& v);
};

// An unsigned 64-bit count (written "usize" in errors).
struct Count {
  std::string_view key;
  using type = std::uint64_t;
  static Result<type> read(const Json& v);
};

struct U64 {
  std::string_view key;
  using type = std::uint64_t;
  static Result<type> read(const Json& v);
};

struct TextList {
  std::string_view key;
  using type = std::vector<std::string>;
  static Result<type> read(const Json& v);
};

struct TextMapArg {
  std::string_view key;
  using type = TextMap;
  static Result<type> read(const Json& v);
};

// A record read by its own reader: `Result<T> read_record(const Json&, std::type_identity<T>)`,
// found next to the record's definition.
template <class T>
struct RecordArg {
  std::string_view key;
  using type = T;
  static Result<type> read(const Json& v) { return read_record(v, std::type_identity<T>{}); }
};

// Supplied by the shell, never read from the payload.
struct App {};
struct Launch {};
// The disk every file access of the command goes through.
struct Disk {};

}  // namespace tornivex::ipc

#pragma once

// The one door between the page and the core: a command is found by its
// name, its arguments are read by key in declaration order, its body runs and
// the request gets exactly one answer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "fichiers/disque.h"
#include "ipc/args.h"
#include "ipc/corps_json.h"
#include "ipc/lane.h"
#include "json/writer.h"

namespace tornivex::ipc {

// What the page sent as arguments: a JSON value, or a byte body; with the
// lone surrogates read_json_body replaced in the value.
struct Payload {
  Json value = Json::object();
  bool bytes = false;
  std::vector<LoneSurrogate> lone_surrogates{};
  // JSON text not yet read into `value`: it is read where the command runs,
  // so a large request never holds the window's thread.
  std::string text{};
};

// Raw bytes answered as they are (a PDF file), not as JSON.
struct Bytes {
  std::string data;
};

struct Answer {
  enum class Kind { Json, Bytes, Failure };
  Kind kind;
  // The JSON text, the raw bytes, or the failure text.
  std::string body;

  static Answer json(std::string text) { return {Kind::Json, std::move(text)}; }
  static Answer failure(std::string text) { return {Kind::Failure, std::move(text)}; }
};

using Responder = std::function<void(Answer)>;

// Reads the payload's JSON text into its value; the failure answer when the
// text is not JSON.
std::optional<Answer> read_payload(std::string_view command, Payload& payload);

// What bodies receive besides their arguments.
struct Context {
  AppHandle app;
  lancement::FichiersLancement* lancement = nullptr;
  // The one door to the disk; tests put a failing double here.
  fichiers::Disque* disque = &fichiers::disque_systeme();
};

// Where a command runs. The window's thread never waits on work that can
// take more than a frame: only light commands run on it.
enum class Mode {
  Sync,     // light and bounded: at once, on the calling thread
  Compute,  // heavy work on text it is given, no disk: the compute lane
  Read,     // reads files: the disk lane, beside other reads
  Write,    // writes files: the disk lane, alone, after every earlier request
  Wait,     // waits on another process (the language-model server): a thread of its own
};

// The request being decoded: names and payload for argument errors.
struct Call {
  std::string_view command;
  const Payload& payload;
  const Context& context;
};

struct Command {
  std::string_view name;
  Mode mode;
  std::function<Answer(const Call&)> run;
};

// The text of any argument failure, around the inner text.
std::string argument_error(std::string_view key, std::string_view command, std::string_view inner);

template <class Kind>
Result<typename Kind::type> decode(const Call& call, const Kind& kind) {
  if (call.payload.bytes)
    return error(argument_error(kind.key, call.command,
                                "command " + std::string(call.command) + " expected a value for key " +
                                    std::string(kind.key) + " but the IPC call used a bytes payload"));
  const Json& payload = call.payload.value;
  auto found = payload.is_object() ? payload.find(kind.key) : payload.end();
  if (!payload.is_object() || found == payload.end()) {
    if constexpr (std::is_same_v<Kind, OptionalText>) {
      return std::optional<std::string>();
    } else {
      return error(argument_error(kind.key, call.command,
                                  "command " + std::string(call.command) + " missing required key " +
                                      std::string(kind.key)));
    }
  }
  auto value = Kind::read(*found);
  if (!value) return error(argument_error(kind.key, call.command, value.error()));
  if constexpr (!std::is_same_v<Kind, ReadOnlyText>)
    if (auto refused = lone_surrogate_refusal(call.payload.lone_surrogates, kind.key)) return error(*refused);
  return value;
}

inline Result<std::reference_wrapper<const AppHandle>> decode(const Call& call, const App&) {
  return std::cref(call.context.app);
}

inline Result<std::reference_wrapper<lancement::FichiersLancement>> decode(const Call& call, const Launch&) {
  return std::ref(*call.context.lancement);
}

inline Result<std::reference_wrapper<fichiers::Disque>> decode(const Call& call, const Disk&) {
  return std::ref(*call.context.disque);
}

// Turns a body's return value into the answer.
template <class R>
Answer answer_of(R&& result) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<T, Answer>) {
    return std::forward<R>(result);
  } else if constexpr (std::is_same_v<T, Status>) {
    return result ? Answer::json("null") : Answer::failure(result.error());
  } else if constexpr (requires { result.ok(); result.value(); }) {
    if (!result) return Answer::failure(result.error());
    return answer_of(std::move(result).value());
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return {Answer::Kind::Bytes, std::move(result.data)};
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return Answer::json("null");
  } else {
    return Answer::json(json::to_json(result));
  }
}

// Decodes the parameters one by one; the first failure ends the call.
template <class Body, class Decoded>
Answer call_body(const Call&, Body& body, Decoded&& decoded) {
  return answer_of(std::apply(body, std::forward<Decoded>(decoded)));
}

template <class Body, class Decoded, class Param, class... Rest>
Answer call_body(const Call& call, Body& body, Decoded&& decoded, const Param& param, const Rest&... rest) {
  auto value = decode(call, param);
  if (!value) return Answer::failure(value.error());
  return call_body(call, body, std::tuple_cat(std::forward<Decoded>(decoded), std::make_tuple(std::move(value).value())),
                   rest...);
}

class CommandTable {
 public:
  // Declares a command: its name, how it runs, its body, and its parameters
  // in declaration order.
  template <class Body, class... Params>
  void add(std::string_view name, Mode mode, Body body, Params... params) {
    commands_.push_back({name, mode, [body, params...](const Call& call) mutable {
                           return call_body(call, body, std::tuple<>(), params...);
                         }});
  }

  const Command* find(std::string_view name) const;
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

// The fixed table of every command, area by area.
CommandTable command_table();
void add_app_commands(CommandTable& table);
void add_fichiers_commands(CommandTable& table);
void add_langage_commands(CommandTable& table);
void add_controle_commands(CommandTable& table);
void add_familles_commands(CommandTable& table);
void add_manuels_commands(CommandTable& table);

class Dispatcher {
 public:
  explicit Dispatcher(Context context);
  // Drops the heavy computations not yet started, lets the disk lane finish
  // (a queued write is never lost) and joins every thread before the context
  // and the table go.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // False when no command has this name (the caller answers "Command {} not
  // found"); otherwise `respond` is called exactly once: at once for a light
  // command, later and from a lane's thread for the others.
  bool dispatch(std::string_view name, Payload payload, Responder respond);

  // Runs one request to its answer, waiting for an asynchronous command.
  Answer call(std::string_view name, Payload payload);

 private:
  Context context_;
  CommandTable table_;
  // Declared last: the threads end before what they use.
  Lane compute_;
  Lane disk_;
  Lane wait_;
};

// The failure text of a request for an unknown command.
std::string not_found(std::string_view name);

}  // namespace tornivex::ipc

#include "ipc/dispatcher.h"

#include <exception>
#include <algorithm>
#include <future>
#include <thread>

namespace tornivex::ipc {

std::string argument_error(std::string_view key, std::string_view command, std::string_view inner) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(inner);
}

std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::optional<Answer> read_payload(std::string_view command, Payload& payload) {
  if (payload.text.empty()) return std::nullopt;
  const bool read = read_json_body(payload.text, payload.value, payload.lone_surrogates);
  std::string().swap(payload.text);
  if (read) return std::nullopt;
  return Answer::failure("invalid args for command `" + std::string(command) + "`: the body is not JSON");
}

const Command* CommandTable::find(std::string_view name) const {
  for (const auto& command : commands_)
    if (command.name == name) return &command;
  return nullptr;
}

CommandTable command_table() {
  CommandTable table;
  add_app_commands(table);
  add_fichiers_commands(table);
  add_langage_commands(table);
  add_controle_commands(table);
  add_familles_commands(table);
  add_manuels_commands(table);
  return table;
}

namespace {

// No exception ever unwinds out of a request: a stray one becomes its answer.
Answer run_guarded(const Command& command, Payload& payload, const Context& context) {
  if (auto refused = read_payload(command.name, payload)) return std::move(*refused);
  try {
    return command.run(Call{command.name, payload, context});
  } catch (const std::exception& e) {
    return Answer::failure("Erreur interne de la commande " + std::string(command.name) + " : " + e.what());
  } catch (...) {
    return Answer::failure("Erreur interne de la commande " + std::string(command.name));
  }
}

// Heavy computations run side by side on half the processors (two at least,
// four at most): the rest stays free for the window and the web view, and
// the memory of a burst of large requests stays bounded.
unsigned compute_threads() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u); }

// Reads of several files may overlap; a write waits for them.
constexpr unsigned kDiskThreads = 4;

}  // namespace

Dispatcher::Dispatcher(Context context)
    : context_(std::move(context)),
      table_(command_table()),
      compute_(compute_threads(), false),
      disk_(kDiskThreads, false),
      wait_(2, true) {}

Dispatcher::~Dispatcher() { compute_.abandon_pending(); }

bool Dispatcher::dispatch(std::string_view name, Payload payload, Responder respond) {
  const Command* command = table_.find(name);
  if (!command) return false;
  if (command->mode == Mode::Sync) {
    respond(run_guarded(*command, payload, context_));
    return true;
  }
  auto job = [this, command, payload = std::move(payload), respond = std::move(respond)]() mutable {
    respond(run_guarded(*command, payload, context_));
  };
  switch (command->mode) {
    case Mode::Compute:
      compute_.post(std::move(job));
      break;
    case Mode::Read:
      disk_.post(std::move(job), Access::Read);
      break;
    case Mode::Write:
      disk_.post(std::move(job), Access::Write);
      break;
    default:
      wait_.post(std::move(job));
      break;
  }
  return true;
}

Answer Dispatcher::call(std::string_view name, Payload payload) {
  std::promise<Answer> answered;
  auto answer = answered.get_future();
  if (!dispatch(name, std::move(payload), [&answered](Answer a) { answered.set_value(std::move(a)); }))
    return Answer::failure(not_found(name));
  return answer.get();
}

}  // namespace tornivex::ipc

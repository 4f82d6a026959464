#pragma once

// Runs commands through the dispatcher and shows each answer as one line:
// "json {text}" or "error {text}".

#include <string>
#include <string_view>

#include "ipc/dispatcher.h"

namespace tornivex::testing_support {

class Commands {
 public:
  explicit Commands(AppHandle app = {}, fichiers::Disque* disque = &fichiers::disque_systeme())
      : dispatcher_{ipc::Context{std::move(app), &lancement_, disque}} {}

  std::string call(std::string_view name, const ipc::Json& payload) {
    const ipc::Answer a = dispatcher_.call(name, ipc::Payload{payload});
    return (a.kind == ipc::Answer::Kind::Failure ? "error " : "json ") + a.body;
  }
  std::string call(std::string_view name, const char* payload) { return call(name, ipc::Json::parse(payload)); }
  std::string call(std::string_view name, const std::string& payload) { return call(name, ipc::Json::parse(payload)); }

 private:
  lancement::FichiersLancement lancement_;
  ipc::Dispatcher dispatcher_;
};

}  // namespace tornivex::testing_support

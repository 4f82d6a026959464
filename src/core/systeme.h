#pragma once

#include <string>

namespace tornivex {

// The system's text for an errno value ("No such file or directory").
std::string message_systeme(int code);

}  // namespace tornivex

/*
 * Turns errno values into text through the standard library's generic category.
 */
#include "core/systeme.h"

#include <system_error>

namespace tornivex {

std::string message_systeme(int code) { return std::generic_category().message(code); }

}  // namespace tornivex

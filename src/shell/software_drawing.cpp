/*
 * Decides from the variable's value first, then from the names in the folder.
 */
#include "shell/software_drawing.h"

#include <string_view>
#include <system_error>

namespace tornivex::shell {

bool draws_in_software(const std::filesystem::path& dri_folder, const char* always_software) {
  if (always_software) {
    const std::string_view asked(always_software);
    // "0" leaves the decision to the folder, while "1" settles it here.
    if (!asked.empty() && asked != "0" && asked != "false") return true;
  }
  // A missing or unreadable folder sets this instead of throwing, so the answer is true.
  std::error_code failed;
  for (std::filesystem::directory_iterator it(dri_folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (it->path().filename().string().starts_with("renderD")) return false;
  }
  return true;
}

}  // namespace tornivex::shell

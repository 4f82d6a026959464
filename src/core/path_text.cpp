#include "core/path_text.h"

#include "core/utf8.h"

namespace tornivex {

std::string path_text(const std::filesystem::path& path) { return utf8::remplacer_invalides(path.native()); }

}  // namespace tornivex

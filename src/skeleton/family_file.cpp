/*
 * Saves and loads one family as a JSON file. Saving lays out the compact JSON text with a single
 * scan that tracks depth, then replaces the target file; loading reads the bytes, checks their
 * encoding and parses them, stopping at the first step that fails. Both check the path before
 * anything else.
 */
#include "skeleton/family_file.h"

#include "core/path_text.h"
#include "fichiers/decodage.h"
#include "fichiers/disque.h"
#include "skeleton/walk.h"

namespace tornivex::skeleton {

// The compact text re-laid: each member on its own line, two blanks per
// level, ": " after keys; strings are copied untouched.
std::string family_to_pretty_json(const Family& family) {
  const std::string compact = json::to_json(family, 1024);
  std::string out;
  out.reserve(compact.size() * 2);
  int depth = 0;
  const auto new_line = [&] {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        // Strings are taken in one piece, so a brace or comma inside them adds no line. A
        // backslash skips two characters, which keeps an escaped quote from ending the string; i
        // stops on the closing quote.
        const std::size_t start = i++;
        while (compact[i] != '"') i += compact[i] == '\\' ? 2 : 1;
        out.append(compact, start, i - start + 1);
        break;
      }
      case '{':
      case '[':
        out += c;
        // Empty objects and arrays stay on one line as {} or [].
        if (compact[i + 1] == (c == '{' ? '}' : ']')) {
          out += compact[++i];
        } else {
          ++depth;
          new_line();
        }
        break;
      case '}':
      case ']':
        // Lowered before the line break, so the closer lines up with the line that opened it:
        // {"a":[1]} puts 1 at four blanks and ] at two.
        --depth;
        new_line();
        out += c;
        break;
      case ',':
        out += c;
        new_line();
        break;
      case ':': out += ": "; break;
      default: out += c;
    }
  }
  return out;
}

Status save_family(const std::string& path, const Family& family, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(path); !refus) return refus;
  const auto failed = [&](const std::string& why) { return error("Erreur écriture " + chemin_message(path) + ": " + why); };
  // Through the links, so that a saved link keeps pointing at its file.
  auto cible = fichiers::examiner_cible(disque, path);
  if (!cible) return failed(cible.error());
  if (auto ec = fichiers::remplacer_fichier(disque, cible->reel, family_to_pretty_json(family),
                                            cible->existe ? &cible->infos : nullptr))
    return failed(ec.message());
  return {};
}

Result<Family> load_family(const std::string& path, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(path); !refus) return error(refus.error());
  auto bytes = read_regular_file(path, disque);
  if (!bytes) return error("Erreur lecture " + chemin_message(path) + ": " + bytes.error());
  // Bad bytes are refused, not replaced, so no altered text can enter the family and be saved
  // back.
  if (!fichiers::est_utf8_valide(*bytes))
    return error("Erreur lecture " + chemin_message(path) + ": stream did not contain valid UTF-8");
  auto family = family_from_json(*bytes);
  if (!family) return error("Erreur JSON " + chemin_message(path) + ": " + family.error());
  return family;
}

}  // namespace tornivex::skeleton

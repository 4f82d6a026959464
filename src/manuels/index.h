#pragma once

// The index files of one manual in the index folder: "{key}.json", its
// passages and what it was built from, and "{key}.f32", one little-endian
// 32-bit float vector per passage.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"
#include "manuels/embeddings.h"
#include "manuels/passages.h"

namespace tornivex::manuels {

struct MetaIndex {
  std::string nom;              // the PDF's file name
  std::uint64_t taille = 0;     // its size in bytes when indexed
  std::uint64_t modifie = 0;    // its last-write time, whole Unix seconds
  std::string modele;           // the embedding model, empty without vectors
  std::uint64_t dim = 0;        // components per vector, 0 without vectors
  std::vector<Passage> passages;
  bool operator==(const MetaIndex&) const = default;
};
void write_json(json::Writer& w, const MetaIndex& m);

// Every character but ASCII letters, digits and "-" becomes one "_".
std::string assainir_nom_fichier(std::string_view nom);

// "{assainir_nom_fichier(nom)}-{taille}".
std::string cle_index(std::string_view nom, std::uint64_t taille);

// Writes the vectors, then the metadata, each to a temporary file renamed
// over its target; when the metadata cannot be written, the vectors just
// written are removed, so that no partial index is left. Fails with
// "Erreur d'écriture {file} : {system message} — rien n'a été écrit".
Status ecrire_index(const std::filesystem::path& dossier, const std::string& cle, const MetaIndex& meta,
                    const std::vector<Vecteur>& vecteurs, fichiers::Disque& disque);

// The metadata of `cle`, or nothing when the file is missing, unreadable or
// not exactly a MetaIndex (a field missing, repeated or of the wrong type).
std::optional<MetaIndex> lire_meta_index(const std::filesystem::path& dossier, const std::string& cle,
                                         fichiers::Disque& disque);

// The same from the JSON text itself. A "nombre_passages" field, when
// present, must be the number of passages.
std::optional<MetaIndex> lire_meta_index_texte(std::string_view texte);

// What the Manuals tab shows of an index.
struct ResumeIndex {
  std::uint64_t modifie = 0;
  std::uint64_t dim = 0;
  std::uint64_t passages = 0;
  bool operator==(const ResumeIndex&) const = default;
};

// The summary of `cle`'s metadata, read from the start of its file alone
// when the fields and "nombre_passages" stand before the passages (as
// `ecrire_index` writes them); otherwise from the whole file read once, so
// that an index written without the count still counts. Nothing when the
// metadata is missing or unreadable.
std::optional<ResumeIndex> lire_resume_index(const std::filesystem::path& dossier, const std::string& cle,
                                             fichiers::Disque& disque);

// Little-endian 32-bit floats, 4 bytes each.
std::vector<float> decoder_vecteur(std::string_view octets);

// The whole regular file as bytes (links followed, at most `limite`), or
// the system's text; anything but a regular file is refused.
Result<std::string> lire_fichier(const std::filesystem::path& chemin, fichiers::Disque& disque,
                                 std::size_t limite = fichiers::kTailleLueMax);

}  // namespace tornivex::manuels

/*
 * Stores a manual's index as two files under one key, a ".json" with the metadata and passages and
 * a ".f32" with the raw vectors, and reads them back. Reading is strict: a missing, repeated or
 * mistyped field makes the whole index count as absent. A full read builds a tree with
 * LecteurStrict and then extracts the records from it. A summary read lets LecteurEntete scan the
 * start of the file and stops at the passages, falling back to the full read when that is not
 * enough.
 */
#include "manuels/index.h"

#include <array>
#include <bit>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "core/utf8.h"
#include "fichiers/disque.h"

namespace tornivex::manuels {

using Json = nlohmann::json;

// The keys must stay equal to the names listed in lire_meta_index_texte and in LecteurEntete,
// which read this form back.
void write_json(json::Writer& w, const MetaIndex& m) {
  w.begin_object();
  w.field("nom", m.nom);
  w.field("taille", m.taille);
  w.field("modifie", m.modifie);
  w.field("modele", m.modele);
  w.field("dim", m.dim);
  // Before the passages: the Manuals tab reads the count from the file's start.
  w.field("nombre_passages", m.passages.size());
  w.field("passages", m.passages);
  w.end_object();
}

// Works by character, not by byte, so an accented letter gives a single "_": "Été 2.pdf" becomes
// "_t__2_pdf".
std::string assainir_nom_fichier(std::string_view nom) {
  std::string sortie;
  sortie.reserve(nom.size());
  for (std::size_t i = 0; i < nom.size();) {
    const char32_t c = utf8::lire_point(nom, i);
    const bool garde = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    sortie += garde ? static_cast<char>(c) : '_';
  }
  return sortie;
}

// The size is part of the key, so a manual replaced by one of another size looks for another
// index: "Été 2.pdf" of 1200 bytes gives "_t__2_pdf-1200".
std::string cle_index(std::string_view nom, std::uint64_t taille) {
  return assainir_nom_fichier(nom) + "-" + std::to_string(taille);
}

namespace {

// Replaces `cible` in one step through the program-files layer: on failure
// the previous index file stays whole.
Status remplacer_fichier(const std::filesystem::path& cible, std::string_view octets, fichiers::Disque& disque) {
  if (auto ec = fichiers::remplacer_fichier(disque, cible.string(), octets, nullptr))
    return fichiers::erreur_ecriture(cible.string(), ec);
  return {};
}

// A JSON reader that keeps, for every object, the keys that appeared more
// than once: a repeated field makes a record unreadable.
class LecteurStrict : public nlohmann::json_sax<Json> {
 public:
  Json racine;
  // Keyed by the address of the object itself, which stays the same when an array grows and moves
  // the Json values that own their objects. The tree must stay alive and unchanged in shape while
  // this is consulted.
  std::map<const Json::object_t*, std::set<std::string>> repetees;

  bool null() override { return placer(nullptr); }
  bool boolean(bool b) override { return placer(b); }
  bool number_integer(number_integer_t n) override { return placer(n); }
  bool number_unsigned(number_unsigned_t n) override { return placer(n); }
  bool number_float(number_float_t x, const string_t&) override { return placer(x); }
  // Copied, not moved: the copy is exactly as long as the text, and the
  // reader keeps its own grown buffer for the next string.
  bool string(string_t& s) override { return placer(Json(s)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return ouvrir(Json::object()); }
  bool key(string_t& k) override {
    cle_ = std::move(k);
    return true;
  }
  bool end_object() override { return fermer(); }
  bool start_array(std::size_t) override { return ouvrir(Json::array()); }
  bool end_array() override { return fermer(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Puts a value under the innermost open container, or at the root, and returns its place in the
  // tree. That pointer stays good while the container is open, because the parent array receives
  // its next element only after fermer has removed the child from the stack.
  Json* poser(Json&& v) {
    if (pile_.empty()) {
      racine = std::move(v);
      return &racine;
    }
    Json& parent = *pile_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    auto& objet = parent.get_ref<Json::object_t&>();
    // The last value wins in the tree, as in an ordinary parse, but the key is noted so that
    // champs can refuse the record.
    auto [place, nouvelle] = objet.insert_or_assign(cle_, std::move(v));
    if (!nouvelle) repetees[&objet].insert(cle_);
    return &place->second;
  }
  bool placer(Json&& v) {
    poser(std::move(v));
    return true;
  }
  bool ouvrir(Json&& v) {
    // The container is placed empty and filled where it stands. This uses `cle_` at once, before
    // the keys inside the container overwrite it.
    pile_.push_back(poser(std::move(v)));
    return true;
  }
  bool fermer() {
    pile_.pop_back();
    return true;
  }

  std::vector<Json*> pile_;
  std::string cle_;
};

// The fields of a record, in field order, from its object form (any key
// order, other keys ignored, none repeated) or its array form (exactly the
// fields in order).
template <std::size_t N>
std::optional<std::array<Json*, N>> champs(Json& v, const std::array<const char*, N>& noms,
                                           const LecteurStrict& lecteur) {
  // The pointers lead into `v`, so they hold only as long as it does.
  std::array<Json*, N> trouves{};
  if (v.is_array()) {
    if (v.size() != N) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) trouves[i] = &v[i];
    return trouves;
  }
  if (!v.is_object()) return std::nullopt;
  auto& objet = v.get_ref<Json::object_t&>();
  const auto repetees = lecteur.repetees.find(&objet);
  for (std::size_t i = 0; i < N; ++i) {
    auto place = objet.find(noms[i]);
    if (place == objet.end()) return std::nullopt;
    // Only a repeat among the wanted names refuses the record; a repeated key that is ignored
    // anyway does no harm.
    if (repetees != lecteur.repetees.end() && repetees->second.count(noms[i])) return std::nullopt;
    trouves[i] = &place->second;
  }
  return trouves;
}

// Moves the text out of the tree to avoid copying whole passages, so a field can be read only
// once.
bool lire_texte(Json& v, std::string& sortie) {
  if (!v.is_string()) return false;
  sortie = std::move(v.get_ref<std::string&>());
  return true;
}

// Accepts integers without sign or fraction: -1 and 3.0 are refused, since the parser gives them
// other number types.
bool lire_entier(const Json& v, std::uint64_t& sortie) {
  if (!v.is_number_unsigned()) return false;
  sortie = v.get<std::uint64_t>();
  return true;
}

// The fields that stand before "passages" in an index's metadata, read from
// the start of its text; stops at the passages.
class LecteurEntete : public nlohmann::json_sax<Json> {
 public:
  // Every field seen once, of its type, and the passages reached.
  bool complet() const { return passages_atteints_ && !invalide_ && vus_ == 0b111111; }
  ResumeIndex resume;

  bool null() override { return scalaire(false, 0); }
  bool boolean(bool) override { return scalaire(false, 0); }
  bool number_integer(number_integer_t) override { return scalaire(false, 0); }
  bool number_unsigned(number_unsigned_t n) override { return scalaire(true, n); }
  bool number_float(number_float_t, const string_t&) override { return scalaire(false, 0); }
  bool string(string_t&) override { return texte(); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return ouvrir(); }
  bool key(string_t& k) override {
    // Deeper keys are ignored, so a nested "passages" or "dim" cannot be taken for the index's
    // own.
    if (profondeur_ == 1) cle_ = std::move(k);
    return true;
  }
  bool end_object() override { return fermer(); }
  bool start_array(std::size_t) override { return ouvrir(); }
  bool end_array() override { return fermer(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The bit of a field, 0 for a key that is not one.
  unsigned bit(std::string_view cle) const {
    constexpr std::array<std::string_view, 6> noms{"nom", "taille", "modifie", "modele", "dim", "nombre_passages"};
    for (std::size_t i = 0; i < noms.size(); ++i)
      if (cle == noms[i]) return 1u << i;
    return 0;
  }
  // A field met: false (stop) when it is repeated.
  bool marquer(unsigned b) {
    if (vus_ & b) invalide_ = true;
    vus_ |= b;
    return !invalide_;
  }
  // Handles numbers, booleans and null; `entier` is true only for an unsigned number. Inside
  // nested values it just goes on, and at the root it stops, as a lone scalar is no index.
  bool scalaire(bool entier, std::uint64_t n) {
    if (profondeur_ != 1) return profondeur_ > 1;
    const unsigned b = bit(cle_);
    if (!b) return true;
    // By their place in bit(), 2 is "taille", 4 "modifie", 16 "dim" and 32 "nombre_passages"; 1
    // and 8 are the two text fields.
    const bool nombre = b == 2 || b == 4 || b == 16 || b == 32;
    if (!entier || !nombre) invalide_ = true;
    if (b == 4) resume.modifie = n;
    if (b == 16) resume.dim = n;
    if (b == 32) resume.passages = n;
    return marquer(b);
  }
  bool texte() {
    if (profondeur_ != 1) return profondeur_ > 1;
    const unsigned b = bit(cle_);
    if (b && b != 1 && b != 8) invalide_ = true;
    return !b || marquer(b);
  }
  bool ouvrir() {
    if (profondeur_ == 0) {
      // Only the object form is read from the start.
      if (objet_ouvert_) return false;
      // A root array gets through here as well, but it sets no key, so the passages are never
      // recognised and complet() stays false.
      objet_ouvert_ = true;
    } else if (profondeur_ == 1) {
      if (cle_ == "passages") {
        // Returning false ends the parse on purpose; this flag tells that stop from one caused by
        // a bad or cut text.
        passages_atteints_ = true;
        return false;
      }
      // None of the six fields may hold an object or an array; other keys may, and their content
      // is skipped by depth.
      if (bit(cle_)) invalide_ = true;
    }
    ++profondeur_;
    return !invalide_;
  }
  bool fermer() {
    --profondeur_;
    return true;
  }

  unsigned vus_ = 0;
  int profondeur_ = 0;
  bool objet_ouvert_ = false;
  bool passages_atteints_ = false;
  bool invalide_ = false;
  std::string cle_;
};

std::optional<Passage> lire_passage(Json& v, const LecteurStrict& lecteur) {
  auto f = champs<3>(v, {"manuel", "page", "texte"}, lecteur);
  Passage p;
  if (!f || !lire_texte(*(*f)[0], p.manuel) || !lire_entier(*(*f)[1], p.page) || !lire_texte(*(*f)[2], p.texte))
    return std::nullopt;
  return p;
}

}  // namespace

// Writes the vectors first, so that a new index gets its ".json", the file the readers here look
// for, only once its vectors are in place.
Status ecrire_index(const std::filesystem::path& dossier, const std::string& cle, const MetaIndex& meta,
                    const std::vector<Vecteur>& vecteurs, fichiers::Disque& disque) {
  std::string octets;
  for (const auto& v : vecteurs) {
    for (float x : v) {
      // Each float is written as its bits, lowest byte first, whatever the machine's order: 1.0 is
      // 0x3F800000 and gives 00 00 80 3F. The vectors follow one another without a count or a
      // dimension in the file.
      auto mot = std::bit_cast<std::uint32_t>(x);
      for (int k = 0; k < 4; ++k, mot >>= 8) octets += static_cast<char>(mot & 0xFF);
    }
  }
  const auto vecteurs_fichier = dossier / (cle + ".f32");
  if (auto ecrit = remplacer_fichier(vecteurs_fichier, octets, disque); !ecrit) return ecrit;
  auto ecrit =
      remplacer_fichier(dossier / (cle + ".json"), json::to_json(meta, 256 + meta.passages.size() * 1500), disque);
  // Vectors without their metadata would be a partial index.
  if (!ecrit) (void)disque.supprimer(vecteurs_fichier.string());
  return ecrit;
}

// All or nothing: one unreadable passage refuses the whole index, so a caller never works with
// part of a manual.
std::optional<MetaIndex> lire_meta_index_texte(std::string_view texte) {
  LecteurStrict lecteur;
  if (!Json::sax_parse(texte, &lecteur)) return std::nullopt;
  auto f = champs<6>(lecteur.racine, {"nom", "taille", "modifie", "modele", "dim", "passages"}, lecteur);
  MetaIndex m;
  if (!f || !lire_texte(*(*f)[0], m.nom) || !lire_entier(*(*f)[1], m.taille) || !lire_entier(*(*f)[2], m.modifie) ||
      !lire_texte(*(*f)[3], m.modele) || !lire_entier(*(*f)[4], m.dim) || !(*f)[5]->is_array())
    return std::nullopt;
  m.passages.reserve((*f)[5]->size());
  for (Json& element : *(*f)[5]) {
    auto p = lire_passage(element, lecteur);
    if (!p) return std::nullopt;
    m.passages.push_back(std::move(*p));
  }
  // The count is optional, so an index without it still reads, but one that is present must be a
  // single number equal to the passages found.
  if (lecteur.racine.is_object() && lecteur.racine.contains("nombre_passages")) {
    const auto nombre = champs<1>(lecteur.racine, {"nombre_passages"}, lecteur);
    std::uint64_t n = 0;
    if (!nombre || !lire_entier(*(*nombre)[0], n) || n != m.passages.size()) return std::nullopt;
  }
  return m;
}

std::optional<MetaIndex> lire_meta_index(const std::filesystem::path& dossier, const std::string& cle,
                                         fichiers::Disque& disque) {
  auto texte = lire_fichier(dossier / (cle + ".json"), disque);
  if (!texte) return std::nullopt;
  return lire_meta_index_texte(*texte);
}

// Gives the index's time, dimension and passage count, normally without parsing the passages. An
// index without the count, or in array form, takes the slower full read below.
std::optional<ResumeIndex> lire_resume_index(const std::filesystem::path& dossier, const std::string& cle,
                                             fichiers::Disque& disque) {
  // Far more than the fields before the passages, a model name included.
  constexpr std::size_t kDebut = 64 * 1024;
  const auto chemin = dossier / (cle + ".json");
  std::string debut;
  if (disque.lire_debut(chemin.string(), debut, kDebut)) return std::nullopt;
  LecteurEntete entete;
  (void)Json::sax_parse(debut, &entete);
  // The parse result says nothing here: it is false both when the reader stops at the passages and
  // when the text is cut, so complet() decides.
  if (entete.complet()) return entete.resume;
  auto meta = lire_meta_index(dossier, cle, disque);
  if (!meta) return std::nullopt;
  return ResumeIndex{meta->modifie, meta->dim, meta->passages.size()};
}

// The inverse of the writing in ecrire_index: bytes 00 00 80 3F are taken from the last to the
// first and give 1.0. One to three bytes left over at the end are ignored, so 10 bytes give 2
// floats.
std::vector<float> decoder_vecteur(std::string_view octets) {
  std::vector<float> v(octets.size() / 4);
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::uint32_t mot = 0;
    for (int k = 3; k >= 0; --k) mot = (mot << 8) | static_cast<unsigned char>(octets[4 * i + k]);
    v[i] = std::bit_cast<float>(mot);
  }
  return v;
}

// The error holds the system's message alone, without the path.
Result<std::string> lire_fichier(const std::filesystem::path& chemin, fichiers::Disque& disque, std::size_t limite) {
  std::string octets;
  if (auto ec = disque.lire(chemin.string(), octets, limite)) return error(ec.message());
  return octets;
}

}  // namespace tornivex::manuels

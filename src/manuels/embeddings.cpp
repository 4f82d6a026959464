/*
 * Turns texts into unit-length vectors by posting them in batches to the Ollama server.
 * vectoriser_textes builds each request body, checks transport and status, and has lire_lot append
 * the vectors to one shared output. The order of the output therefore follows the order of the
 * batches and of the vectors in each reply.
 */
#include "manuels/embeddings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/utf8.h"
#include "json/writer.h"
#include "ollama/client.h"

namespace tornivex::manuels {

namespace {

constexpr std::size_t kLot = 32;
// Given to each request, so ten minutes per batch and not for the whole call.
constexpr std::chrono::milliseconds kDelaiLecture{600000};

// {"input":[...],"model":"...","truncate":true}
std::string corps_requete(const std::string& modele, const std::string* debut, const std::string* fin) {
  std::string corps;
  json::Writer w(corps);
  w.begin_object();
  w.key("input");
  w.begin_array();
  for (const std::string* t = debut; t != fin; ++t) w.value(*t);
  w.end_array();
  w.field("model", modele);
  w.field("truncate", true);
  w.end_object();
  return corps;
}

// The first `n` characters of `texte`.
std::string debut_texte(const std::string& texte, std::size_t n) {
  // Counts characters but cuts by bytes, so no character is split: 2 characters of "été" are 3
  // bytes.
  std::size_t i = 0;
  for (std::size_t compte = 0; compte < n && i < texte.size(); ++compte) utf8::lire_point(texte, i);
  return texte.substr(0, i);
}

Status lire_lot(const std::string& corps, std::vector<Vecteur>& sortie) {
  nlohmann::json reponse;
  try {
    reponse = nlohmann::json::parse(corps);
  } catch (const nlohmann::json::parse_error& e) {
    return error(e.what());
  }
  // A reply that is not an object yields the same end() as a missing key, so one test covers both.
  const auto embeddings = reponse.is_object() ? reponse.find("embeddings") : reponse.end();
  if (embeddings == reponse.end() || !embeddings->is_array()) return error("réponse sans embeddings");
  for (const auto& element : *embeddings) {
    if (!element.is_array()) return error("vecteur illisible");
    Vecteur v;
    v.reserve(element.size());
    // A non-number becomes 0 instead of being skipped, which keeps the later components at their
    // positions.
    for (const auto& x : element) v.push_back(x.is_number() ? static_cast<float>(x.get<double>()) : 0.0f);
    normaliser(v);
    sortie.push_back(std::move(v));
  }
  return {};
}

}  // namespace

// (3, 4) has length 5 and becomes (0.6, 0.8). The lower bound leaves a zero vector at zero where a
// division by 0 would give NaN.
void normaliser(Vecteur& v) {
  float somme = 0.0f;
  for (float x : v) somme += x * x;
  const float norme = std::max(std::sqrt(somme), 1e-12f);
  for (float& x : v) x /= norme;
}

Result<std::vector<Vecteur>> vectoriser_textes(const std::string& modele, const std::vector<std::string>& textes) {
  std::vector<Vecteur> vecteurs;
  const std::string adresse = ollama::adresse_ollama();
  // 70 texts go out as 0 to 31, 32 to 63 and 64 to 69.
  for (std::size_t debut = 0; debut < textes.size(); debut += kLot) {
    const std::size_t fin = std::min(textes.size(), debut + kLot);
    // The end is formed from data() because in the last batch `fin` equals the size, which is no
    // valid index.
    auto reponse = ollama::requete_ollama(adresse, "POST", "/api/embed",
                                          corps_requete(modele, &textes[debut], textes.data() + fin), kDelaiLecture);
    if (!reponse) return error(reponse.error());
    if (reponse->statut != 200)
      return error("Ollama /api/embed : statut " + std::to_string(reponse->statut) + " " +
                   debut_texte(reponse->corps, 200));
    if (auto lu = lire_lot(reponse->corps, vecteurs); !lu) return error(lu.error());
  }
  return vecteurs;
}

}  // namespace tornivex::manuels

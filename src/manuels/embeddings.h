#pragma once

// Embedding vectors from the local server's "/api/embed", normalised to unit
// length so that a dot product is a cosine.

#include <string>
#include <vector>

#include "core/result.h"

namespace tornivex::manuels {

using Vecteur = std::vector<float>;

// One vector per text, asked 32 texts at a time; the first failing batch
// ends the call with its text. No text: no request. Blocking.
Result<std::vector<Vecteur>> vectoriser_textes(const std::string& modele, const std::vector<std::string>& textes);

// Divides by the Euclidean length (summed in order in 32-bit floats), or by
// 1e-12 when it is smaller.
void normaliser(Vecteur& v);

}  // namespace tornivex::manuels

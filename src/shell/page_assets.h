#pragma once

// The page, built into the program as one Brotli stream per file, and the
// lookup that answers every request of the page's origin from it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tornivex::shell {

// One file of the page build: its key ("/" + path with "/" separators) and
// its bytes compressed as one Brotli stream.
struct PageAsset {
  std::string_view key;
  std::string_view data;
};

// Read-only table of the page's files, looked up by exact key.
class PageAssetTable {
 public:
  // `records` must stay alive (the generated table is static data).
  explicit PageAssetTable(std::span<const PageAsset> records) : records_(records) {}

  // The decompressed file, or nothing when the key is absent or its stream
  // does not decode.
  std::optional<std::string> get(std::string_view key) const;
  // Every record, with its stored bytes.
  std::span<const PageAsset> records() const { return records_; }

 private:
  std::span<const PageAsset> records_;
};

// The table compiled into the program.
const PageAssetTable& embedded_page_assets();

struct AssetAnswer {
  std::string key;    // the key that answered
  std::string bytes;  // decompressed, unchanged
  std::string mime;
};

// The answer to a request path: the file itself, then the fallbacks
// ".html", "/index.html" and the page "/index.html"; nothing when even the
// page cannot be produced.
std::optional<AssetAnswer> lookup_page_asset(const PageAssetTable& table, std::string_view request_path);

// Percent-decodes `text` to its bytes, as they are.
std::string percent_unescape(std::string_view text);

// Percent-decodes `text`; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

// The type of an answer: the signature of its bytes when they have a known
// one (never for ".svg"), else the extension of the requested path.
std::string_view mime_type(std::string_view request_path, std::string_view bytes);

}  // namespace tornivex::shell

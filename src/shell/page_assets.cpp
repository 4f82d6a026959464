/*
 * Answers page requests from a table of Brotli-compressed files. lookup_page_asset decodes the
 * request path, turns it into a series of candidate keys and asks the table for each until one
 * decompresses. The content type is then chosen from the decompressed bytes, or from the path's
 * extension when they are not recognised. Nothing is cached: each successful get decompresses the
 * file anew.
 */
#include "shell/page_assets.h"

#include <array>
#include <cstdint>
#include <vector>

#include <brotli/decode.h>

#include "core/utf8.h"

namespace tornivex::shell {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "/" + the components of `path` joined with "/": empty and "." components
// fall away, as they name nothing.
std::string key_of(std::string_view path) {
  // "a//b/./c" becomes "/a/b/c" and an empty path becomes "/". A ".." component is kept as
  // ordinary text, so it can only match a key that contains it.
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

// Only `text` is folded to upper case, so `prefix` must already be in capitals.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Markup recognised by its first tag, after leading white space.
bool looks_like_html(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
  bytes.remove_prefix(i);
  static constexpr std::string_view tags[] = {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",
                                              "<DIV", "<FONT", "<TABLE", "<A", "<STYLE", "<TITLE",
                                              "<B", "<BODY", "<BR", "<P", "<!--"};
  for (std::string_view tag : tags) {
    // The tag has to be followed by a space or ">", so "<a href" matches "<A" but "<article>" does
    // not.
    if (starts_with_ci(bytes, tag) && bytes.size() > tag.size() &&
        (bytes[tag.size()] == ' ' || bytes[tag.size()] == '>'))
      return true;
  }
  return false;
}

// The type that a file's first bytes announce, if any.
std::string_view signature_type(std::string_view b) {
  struct Signature {
    std::string_view magic;
    std::string_view type;
  };
  // Entries holding zero bytes give their length explicitly, since a view made from the bare
  // literal would stop at the first zero, and an empty magic would match every file. The "asm"
  // literal stands apart so that its "a" is not read as part of the hex escape.
  static constexpr Signature signatures[] = {
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"OTTO", "font/otf"},
      {std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
      {"\x89PNG", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF8", "image/gif"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
      {"%PDF", "application/pdf"},
      {std::string_view("\x00" "asm", 4), "application/wasm"},
      {"PK\x03\x04", "application/zip"},
      {"\x1F\x8B", "application/gzip"},
      {"<?xml ", "text/xml"},
  };
  for (const auto& s : signatures)
    if (b.starts_with(s.magic)) return s.type;
  // RIFF is a container for several formats, so the tag at offset 8 decides; the size check keeps
  // substr within the data.
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
  if (looks_like_html(b)) return "text/html";
  return {};
}

std::string_view extension_type(std::string_view path) {
  // Only the last path component is searched for a dot, so "v1.2/page" has no extension.
  std::string_view name = path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view ext = name.substr(dot + 1);
  if (ext == "html") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "bin") return "application/octet-stream";
  // An extension not listed above, such as "txt", is served as HTML.
  return "text/html";
}

}  // namespace

std::optional<std::string> PageAssetTable::get(std::string_view key) const {
  const PageAsset* found = nullptr;
  // The scan does not stop at a match, so among duplicate keys the last record wins.
  for (const auto& record : records_)
    if (record.key == key) found = &record;
  if (!found) return std::nullopt;

  // Streamed through fixed 4 KiB buffers into one growing output.
  std::string out;
  out.reserve(found->data.size());
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::array<std::uint8_t, 4096> input{};
  std::array<std::uint8_t, 4096> output{};
  std::size_t consumed = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = input.data();
  // Starting in this state makes the first pass load input before the decoder is called.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (true) {
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      // The result still asks for input here, so the check after the loop rejects the file.
      if (consumed == found->data.size()) break;  // truncated stream
      available_in = std::min(input.size(), found->data.size() - consumed);
      found->data.copy(reinterpret_cast<char*>(input.data()), available_in, consumed);
      consumed += available_in;
      next_in = input.data();
    }
    // The output buffer is emptied on every pass. When the decoder only wants more room, the input
    // is not refilled and next_in carries on where it stopped.
    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(output.data()), output.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR) break;
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string percent_unescape(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it is: "%41" gives "A", while "%4" and
    // "%zz" stay unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string percent_decode(std::string_view text) { return utf8::remplacer_invalides(percent_unescape(text)); }

std::string_view mime_type(std::string_view request_path, std::string_view bytes) {
  // SVG is text that may open with an XML declaration, which the signatures would report as
  // text/xml.
  if (!request_path.ends_with(".svg")) {
    const std::string_view found = signature_type(bytes);
    if (!found.empty() && found != "text/plain") return found;
  }
  return extension_type(request_path);
}

std::optional<AssetAnswer> lookup_page_asset(const PageAssetTable& table, std::string_view request_path) {
  std::string_view raw = request_path;
  if (raw.ends_with('/')) raw.remove_suffix(1);
  // Decoding comes before the path is split, so "%2F" acts as a separator.
  std::string path = percent_decode(raw);
  if (path.empty()) path = "index.html";
  else if (path.front() == '/') path.erase(0, 1);

  // "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and last "/index.html". A file that
  // fails to decompress is passed over like a missing one.
  const std::string tries[] = {key_of(path), key_of(path + ".html"), key_of(path + "/index.html"), "/index.html"};
  for (const std::string& key : tries) {
    if (auto bytes = table.get(key)) {
      // The type follows the requested path, not the key that answered. The view refers to static
      // text, so it stays valid after the bytes are moved.
      std::string_view mime = mime_type(path, *bytes);
      return AssetAnswer{key, std::move(*bytes), std::string(mime)};
    }
  }
  return std::nullopt;
}

}  // namespace tornivex::shell

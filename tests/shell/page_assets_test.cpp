/*
 * Checks how a table of Brotli-compressed page files answers request paths, and how percent
 * escapes and MIME types are worked out on the way. The fixture compresses small files into
 * stored_, builds records_ from them, and its tests make a table from those records and compare
 * the answers with the original text. One entry is deliberately not Brotli, so failed
 * decompression is covered too. The last two tests need no table and call the decoding and MIME
 * functions directly.
 */
#include "shell/page_assets.h"

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <vector>

namespace tornivex::shell {
namespace {

// Uses the one-shot encoder at quality 5 with a 22-bit window. A failure is recorded by
// EXPECT_TRUE but does not stop the caller.
std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  // Goes in as the room available in out and comes back as the number of bytes written, which the
  // resize below relies on.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

const std::string kPage = "<!doctype html>\n<html><body>page</body></html>\n";
// The explicit length 8 keeps the NUL bytes; built from the bare literal, the string would end
// after "wOF2".
const std::string kWoff2 = std::string("wOF2\0\1\0\0", 8) + "font";

class PageAssetsTest : public testing::Test {
 protected:
  PageAssetsTest() {
    // A script larger than the 4 KiB buffers, to cross several of them.
    std::string script;
    // The size test stops the loop just past 70000 bytes, about 17 buffers of 4096. The changing
    // numbers (0, 7919, 15838...) keep the lines from being identical.
    for (int i = 0; script.size() < 70000; ++i) script += "export const v" + std::to_string(i) + " = " + std::to_string(i * 7919) + ";\n";
    script_ = script;
    add("/index.html", kPage);
    add("/assets/index-DcvyNFF3.js", script_);
    add("/assets/pdf.worker.min-yatZIOMy.mjs", "export default 1;");
    add("/assets/index-4kXfi-UX.css", "body{color:red}");
    add("/assets/font-x.woff2", kWoff2);
    add("/docs/guide.html", "<p>guide</p>");
    add("/docs/index.html", "<p>docs</p>");
    add("/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    add("/données/é.json", "{}");
    add("/data", "\x01\x02");
    // Bypasses add() so that the bytes stay uncompressed and decoding them fails.
    stored_.push_back({"/broken.js", "not a brotli stream"});
    // Runs once stored_ is complete: a later push_back could move its strings, which matters if a
    // record only refers to them.
    for (const auto& [key, data] : stored_) records_.push_back({key, data});
  }
  void add(std::string key, std::string_view bytes) { stored_.push_back({std::move(key), compress(bytes)}); }
  PageAssetTable table() const { return PageAssetTable(records_); }

  std::string script_;
  std::vector<std::pair<std::string, std::string>> stored_;
  std::vector<PageAsset> records_;
};

// Keys match byte for byte: another case or a missing leading slash finds nothing, and a stream
// that cannot be decoded gives nullopt rather than partial bytes.
TEST_F(PageAssetsTest, GetDecompressesExactKeysOnly) {
  const auto t = table();
  EXPECT_EQ(t.get("/index.html"), kPage);
  EXPECT_EQ(t.get("/assets/index-DcvyNFF3.js"), script_);
  EXPECT_EQ(t.get("/INDEX.HTML"), std::nullopt);
  EXPECT_EQ(t.get("index.html"), std::nullopt);
  EXPECT_EQ(t.get("/broken.js"), std::nullopt);
}

// Expected answers cover the path itself, then the path with ".html", then its "/index.html", and
// finally the root page. So "/docs/guide" gives "/docs/guide.html", "/docs" gives
// "/docs/index.html", and "/manuels", which matches none of these, gives "/index.html". Escapes
// are decoded, and empty or "." segments are dropped.
TEST_F(PageAssetsTest, LookupOrderAndTypes) {
  struct Case {
    const char* request;
    const char* key;
    const char* mime;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/assets/", "/index.html", "text/html"},
      {"/manuels", "/index.html", "text/html"},
      {"/assets/absent.js", "/index.html", "text/html"},
      {"/INDEX.HTML", "/index.html", "text/html"},
      {"/index%2Ehtml", "/index.html", "text/html"},
      {"/assets/index-DcvyNFF3.js", "/assets/index-DcvyNFF3.js", "text/javascript"},
      {"/assets/pdf.worker.min-yatZIOMy.mjs", "/assets/pdf.worker.min-yatZIOMy.mjs", "text/javascript"},
      {"/assets/index-4kXfi-UX.css", "/assets/index-4kXfi-UX.css", "text/css"},
      {"/assets/font-x.woff2", "/assets/font-x.woff2", "font/woff2"},
      {"/docs/guide", "/docs/guide.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/icon.svg", "/icon.svg", "image/svg+xml"},
      {"/donn%C3%A9es/%C3%A9.json", "/données/é.json", "application/json"},
      {"//assets//./index-4kXfi-UX.css", "/assets/index-4kXfi-UX.css", "text/css"},
      {"/data", "/data", "application/octet-stream"},
      {"/broken.js", "/index.html", "text/html"},  // a stream that fails counts as absent
  };
  const auto t = table();
  for (const auto& c : cases) {
    const auto answer = lookup_page_asset(t, c.request);
    // Must be an ASSERT, since the lines below dereference answer.
    ASSERT_TRUE(answer) << c.request;
    EXPECT_EQ(answer->key, c.key) << c.request;
    EXPECT_EQ(answer->mime, c.mime) << c.request;
    EXPECT_EQ(answer->bytes, t.get(c.key)) << c.request;
  }
}

TEST_F(PageAssetsTest, NothingWithoutThePage) {
  // Removes "/index.html", which is first only because the constructor adds it first. Without it
  // the fallback has nothing to return, while exact keys still answer.
  records_.erase(records_.begin());
  EXPECT_EQ(lookup_page_asset(table(), "/manuels"), std::nullopt);
  EXPECT_TRUE(lookup_page_asset(table(), "/assets/index-4kXfi-UX.css"));
}

// A truncated sequence such as E2 82 collapses into one U+FFFD, whereas ED A0 80 gives three, one
// for each byte. Malformed escapes such as "%zz" stay as written.
TEST(PercentDecode, InvalidUtf8BecomesReplacement) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"/a%20b", "/a b"},
      {"/%C3%A9", "/é"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%C3", "/\xEF\xBF\xBD"},
      {"/%E2%82", "/\xEF\xBF\xBD"},
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {"/%zz%4", "/%zz%4"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.input), c.expected) << c.input;
}

// A font signature wins over the extension, so "/a.js" starting with "wOF2" is a font. An unknown
// extension gives text/html, but no extension gives application/octet-stream unless the content
// looks like HTML, even after leading spaces.
TEST(MimeType, SignatureThenExtension) {
  struct Case {
    const char* path;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"/a.html", "x", "text/html"},
      {"/a.js", "x", "text/javascript"},
      {"/a.mjs", "x", "text/javascript"},
      {"/a.css", "x", "text/css"},
      {"/a.json", "x", "application/json"},
      {"/a.svg", "<html>", "image/svg+xml"},  // never sniffed
      {"/a.ico", "x", "image/vnd.microsoft.icon"},
      {"/a.bin", "x", "application/octet-stream"},
      {"/a", "x", "application/octet-stream"},
      {"/a.xyz", "x", "text/html"},
      {"/a.woff", "wOFFxxxx", "font/woff"},
      {"/a.js", "wOF2xxxx", "font/woff2"},
      {"/a", "  <!DOCTYPE html>", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type(c.path, c.bytes), c.expected) << c.path;
}

}  // namespace
}  // namespace tornivex::shell

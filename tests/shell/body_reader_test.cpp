#include "shell/body_reader.h"

#include <gtest/gtest.h>

#include <optional>

namespace tornivex::shell {
namespace {

// Runs the main context until the reading has answered.
Result<std::string> read_all(GInputStream* stream) {
  std::optional<Result<std::string>> answer;
  read_body_async(stream, [&](Result<std::string> r) { answer.emplace(std::move(r)); });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  return std::move(*answer);
}

TEST(BodyReader, LargeBodyArrivesByteExactAcrossPieces) {
  // A program text of 3.5 MB with multi-byte characters, CR LF and NUL
  // bytes, cut into several stream buffers of odd sizes.
  std::string text;
  for (int i = 0; text.size() < 3'500'000; ++i)
    text += "N" + std::to_string(i) + " G1 X" + std::to_string(i % 997) + " (é°Ø)\r\n" + std::string(1, char(i % 7));
  GInputStream* stream = g_memory_input_stream_new();
  for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 + 1) {
    const std::string part = text.substr(at, piece);
    g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream), g_memdup2(part.data(), part.size()), part.size(), g_free);
  }
  const auto body = read_all(stream);
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(*body, text);
}

TEST(BodyReader, EmptyBodyIsEmptyText) {
  const auto body = read_all(g_memory_input_stream_new());
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "");
}

TEST(BodyReader, ReadFailureIsReported) {
  GInputStream* stream = g_memory_input_stream_new();
  g_input_stream_close(stream, nullptr, nullptr);
  const auto body = read_all(stream);
  ASSERT_FALSE(body.ok());
  EXPECT_TRUE(body.error().starts_with("Lecture de la requête impossible : ")) << body.error();
}

}  // namespace
}  // namespace tornivex::shell

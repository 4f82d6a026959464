#include "shell/answer_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tornivex::shell {
namespace {

// Reads `stream` as WebKit does: 8 KiB asynchronous reads, the next asked
// from the previous one's callback; each piece is noted in `order` when given.
struct Reading {
  explicit Reading(GInputStream* s) : stream(s) {}
  GInputStream* stream;
  std::vector<char> buffer = std::vector<char>(8192);
  std::string bytes;
  std::vector<std::string>* order = nullptr;
  bool done = false;
  GError* error = nullptr;
};

void read_next(Reading* r) {
  g_input_stream_read_async(
      r->stream, r->buffer.data(), r->buffer.size(), G_PRIORITY_HIGH_IDLE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* reading = static_cast<Reading*>(data);
        const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &reading->error);
        if (reading->order) reading->order->push_back("piece");
        if (n <= 0) {
          reading->done = true;
          return;
        }
        reading->bytes.append(reading->buffer.data(), static_cast<std::size_t>(n));
        read_next(reading);
      },
      r);
}

GBytes* bytes_of(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

// Reads an answer of `size` bytes while a redraw is queued, as GTK queues
// one, at its priority: the order in which the redraw and the pieces ran.
std::vector<std::string> order_with_a_redraw(std::size_t size) {
  GBytes* bytes = bytes_of(std::string(size, 'x'));
  std::vector<std::string> order;
  Reading reading(answer_stream_new(bytes));
  reading.order = &order;
  g_bytes_unref(bytes);
  read_next(&reading);
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE + 20,
      [](gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back("redraw");
        return G_SOURCE_REMOVE;
      },
      &order, nullptr);
  while (!reading.done) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(reading.bytes.size(), size);
  g_object_unref(reading.stream);
  return order;
}

TEST(AnswerStream, ReadByPiecesGivesTheBytesExactly) {
  // A compact tool path's bytes: every byte value, NUL included, over many pieces.
  std::string answer;
  for (int i = 0; answer.size() < 200'000; ++i) answer.push_back(static_cast<char>(i * 131 % 256));
  GBytes* bytes = bytes_of(answer);
  Reading reading(answer_stream_new(bytes));
  g_bytes_unref(bytes);
  read_next(&reading);
  while (!reading.done) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(reading.error, nullptr);
  EXPECT_EQ(reading.bytes, answer);
  g_object_unref(reading.stream);
}

TEST(AnswerStream, AFrameDueGoesBeforeTheNextPiece) {
  // A redraw queued while a large answer is read runs before the pieces
  // still to come, although the reader asks them at a higher priority.
  const auto order = order_with_a_redraw(2 * kPacedAnswerBytes);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), "redraw");
}

TEST(AnswerStream, AShortAnswerDoesNotWaitForFrames) {
  // A light call's answer keeps the reader's priority: its pieces go first.
  EXPECT_EQ(order_with_a_redraw(kPacedAnswerBytes / 2).front(), "piece");
}

TEST(AnswerStream, PiecesPastTheFirstMegabytesWaitForTheirPace) {
  // Four megabytes: every piece ready at once would keep the loop busy to the
  // end; paced, the loop finds nothing to do at times before the last piece.
  std::string answer;
  for (int i = 0; answer.size() < (4u << 20); ++i) answer.push_back(static_cast<char>(i * 131 % 256));
  GBytes* bytes = bytes_of(answer);
  Reading reading(answer_stream_new(bytes));
  g_bytes_unref(bytes);
  read_next(&reading);
  int waits = 0;
  while (!reading.done) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      ++waits;
      g_main_context_iteration(nullptr, TRUE);
    }
  }
  EXPECT_GT(waits, 0);
  EXPECT_EQ(reading.error, nullptr);
  EXPECT_EQ(reading.bytes, answer);
  g_object_unref(reading.stream);
}

TEST(AnswerStream, EmptyAnswerEndsAtOnce) {
  GBytes* bytes = bytes_of("");
  Reading reading(answer_stream_new(bytes));
  g_bytes_unref(bytes);
  read_next(&reading);
  while (!reading.done) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(reading.error, nullptr);
  EXPECT_TRUE(reading.bytes.empty());
  g_object_unref(reading.stream);
}

}  // namespace
}  // namespace tornivex::shell

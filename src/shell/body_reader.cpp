/*
 * Reads a stream by a chain of asynchronous steps: next() asks for a piece, on_piece() appends it
 * and calls next() again until the end or an error. One Reading holds the state and passes between
 * them, owned by the pending read meanwhile.
 */
#include "shell/body_reader.h"

#include <memory>

namespace tornivex::shell {

namespace {

// Large pieces: a 3.5 MB program arrives in four reads.
constexpr gsize kPiece = 1 << 20;

struct Reading {
  GInputStream* stream;
  std::string body;
  std::function<void(Result<std::string>)> done;
  ~Reading() { g_object_unref(stream); }
};

void next(std::unique_ptr<Reading> reading);

void on_piece(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  GError* failure = nullptr;
  GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &failure);
  if (!piece) {
    std::string text = failure ? failure->message : "lecture interrompue";
    g_clear_error(&failure);
    // The callback is moved out first, so the Reading and its stream are released before it runs.
    auto done = std::move(reading->done);
    reading.reset();
    done(error("Lecture de la requête impossible : " + text));
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
  // An empty piece marks the end of the stream.
  if (size == 0) {
    g_bytes_unref(piece);
    auto done = std::move(reading->done);
    std::string body = std::move(reading->body);
    reading.reset();
    done(std::move(body));
    return;
  }
  reading->body.append(bytes, size);
  g_bytes_unref(piece);
  next(std::move(reading));
}

void next(std::unique_ptr<Reading> reading) {
  GInputStream* stream = reading->stream;
  // The stream is fetched beforehand because release() empties `reading`, and arguments have no
  // fixed evaluation order.
  g_input_stream_read_bytes_async(stream, kPiece, G_PRIORITY_DEFAULT, nullptr, on_piece, reading.release());
}

}  // namespace

void read_body_async(GInputStream* stream, std::function<void(Result<std::string>)> done) {
  next(std::unique_ptr<Reading>(new Reading{stream, {}, std::move(done)}));
}

}  // namespace tornivex::shell

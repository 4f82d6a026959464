#include "shell/answer_stream.h"

#include <algorithm>

G_BEGIN_DECLS
#define TNX_TYPE_ANSWER_STREAM (tnx_answer_stream_get_type())
G_DECLARE_FINAL_TYPE(TnxAnswerStream, tnx_answer_stream, TNX, ANSWER_STREAM, GMemoryInputStream)
G_END_DECLS

struct _TnxAnswerStream {
  GMemoryInputStream parent;
};

G_DEFINE_TYPE(TnxAnswerStream, tnx_answer_stream, G_TYPE_MEMORY_INPUT_STREAM)

namespace {

// Below GTK's redraw (G_PRIORITY_HIGH_IDLE + 20): a frame due goes first.
constexpr int kPiecePriority = G_PRIORITY_DEFAULT_IDLE;

// The page takes every piece in a message of its own, and all the messages
// waiting in one task: pieces sent faster than it takes them pile up into a
// task of a hundred milliseconds and more (a manual of 50 MB). Past a first
// burst, which a light answer never exceeds, the pieces of every answer
// together leave at a pace the page keeps up with between frames, even on a
// busy machine.
constexpr double kPaceBytesPerMicrosecond = 24.0;  // 24 MB/s
constexpr gint64 kBurstMicroseconds = (1 << 20) / 24;  // 1 MiB at that pace

// When the pieces handed out so far are all due at the pace above.
gint64 paced_until = 0;

// The delay before a piece of `size` bytes leaves, in milliseconds.
guint pace(gssize size) {
  const gint64 now = g_get_monotonic_time();
  paced_until = std::max(paced_until, now - kBurstMicroseconds) +
                static_cast<gint64>(static_cast<double>(size) / kPaceBytesPerMicrosecond);
  return paced_until > now ? static_cast<guint>((paced_until - now + 999) / 1000) : 0;
}

gboolean hand_back(gpointer task) {
  g_task_return_int(G_TASK(task), static_cast<gssize>(GPOINTER_TO_SIZE(g_task_get_task_data(G_TASK(task)))));
  return G_SOURCE_REMOVE;
}

// The piece is read at once (the bytes are in memory); the task hands it back
// from a source of its own priority, once its pace allows, not before.
void read_piece_async(GInputStream* stream, void* buffer, gsize count, int /*io_priority*/, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, kPiecePriority);
  GError* error = nullptr;
  const gssize read =
      G_INPUT_STREAM_CLASS(tnx_answer_stream_parent_class)->read_fn(stream, buffer, count, cancellable, &error);
  if (read < 0) {
    g_task_return_error(task, error);
  } else if (const guint delay = pace(read); delay == 0) {
    g_task_return_int(task, read);
  } else {
    g_task_set_task_data(task, GSIZE_TO_POINTER(read), nullptr);
    g_timeout_add_full(kPiecePriority, delay, hand_back, g_object_ref(task), g_object_unref);
  }
  g_object_unref(task);
}

gssize read_piece_finish(GInputStream* /*stream*/, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

}  // namespace

static void tnx_answer_stream_class_init(TnxAnswerStreamClass* klass) {
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_async = read_piece_async;
  input->read_finish = read_piece_finish;
}

static void tnx_answer_stream_init(TnxAnswerStream* /*stream*/) {}

namespace tornivex::shell {

GInputStream* answer_stream_new(GBytes* bytes) {
  if (g_bytes_get_size(bytes) < kPacedAnswerBytes) return g_memory_input_stream_new_from_bytes(bytes);
  auto* stream = G_INPUT_STREAM(g_object_new(TNX_TYPE_ANSWER_STREAM, nullptr));
  g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
  return stream;
}

}  // namespace tornivex::shell

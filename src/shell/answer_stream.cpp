#include "shell/answer_stream.h"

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

// The piece is read at once (the bytes are in memory); the task hands it back
// from an idle source of its own priority, not before.
void read_piece_async(GInputStream* stream, void* buffer, gsize count, int /*io_priority*/, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, kPiecePriority);
  GError* error = nullptr;
  const gssize read =
      G_INPUT_STREAM_CLASS(tnx_answer_stream_parent_class)->read_fn(stream, buffer, count, cancellable, &error);
  if (read < 0)
    g_task_return_error(task, error);
  else
    g_task_return_int(task, read);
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

#pragma once

// The bytes of an answer as WebKit reads them: a memory stream whose
// asynchronous reads complete below the window's redraw priority.
//
// WebKit reads an answer 8 KiB at a time, each read completing on the
// window's thread at a priority above GTK's redraw. Bytes already in memory
// complete every read at once, so a large answer (a tool path of a few
// megabytes) held the window's frames back until its last piece. Completed
// at idle priority instead, the pieces go between frames.

#include <gio/gio.h>

namespace tornivex::shell {

// A stream over `bytes` (a reference is taken); the caller owns the result.
GInputStream* answer_stream_new(GBytes* bytes);

}  // namespace tornivex::shell

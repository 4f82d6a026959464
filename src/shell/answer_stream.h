#pragma once

// The bytes of an answer as WebKit reads them: a memory stream whose
// asynchronous reads complete below the window's redraw priority, and past a
// first burst at a pace the page keeps up with.
//
// WebKit reads an answer 8 KiB at a time, each read completing on the
// window's thread at a priority above GTK's redraw, and hands each piece to
// the page in a message of its own. Bytes already in memory complete every
// read at once, so a large answer (a tool path of a few megabytes) held the
// window's frames back until its last piece. Completed at idle priority
// instead, the pieces go between frames; paced, they never pile up in the
// page faster than it takes them. A short answer (a light call's) keeps
// WebKit's priority: it is read in a few pieces, and waiting for frames would
// only delay it.

#include <gio/gio.h>

#include <cstddef>

namespace tornivex::shell {

// From this size on, an answer's pieces wait for the frames due.
constexpr std::size_t kPacedAnswerBytes = 32 * 1024;

// A stream over `bytes` (a reference is taken); the caller owns the result.
GInputStream* answer_stream_new(GBytes* bytes);

}  // namespace tornivex::shell

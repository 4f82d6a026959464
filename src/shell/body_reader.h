#pragma once

// A request's body read without holding the window's thread: the stream is
// read in large pieces by GIO's asynchronous reads, and the whole text is
// handed on, on the thread of the main context that started the read.

#include <gio/gio.h>

#include <functional>
#include <string>

#include "core/result.h"

namespace tornivex::shell {

// Reads `stream` to its end (the stream is taken over) and calls `done`
// once with every byte in order, or with the reading's error text.
void read_body_async(GInputStream* stream, std::function<void(Result<std::string>)> done);

}  // namespace tornivex::shell

// The app's scheme: the page's files, and the command bridge at
// tornivex://localhost/ipc/<command>, where every request gets exactly one
// answer: JSON, raw bytes, or an error text.

#include <atomic>
#include <exception>
#include <iostream>
#include <memory>

#include <gio/gio.h>

#include "config/page_grants.h"
#include "core/identity.h"
#include "shell/answer_stream.h"
#include "shell/body_reader.h"
#include "shell/dialogs.h"
#include "shell/page_assets.h"
#include "shell/shell_impl.h"

namespace tornivex::shell {

namespace {

using ipc::Answer;
using ipc::Json;

using identity::kOrigin;
// Matched against the path alone: "/ipc/name" leaves "name", and any other path is looked up as a
// page asset.
constexpr std::string_view kIpcPrefix = "/ipc/";

// A response from bytes that the stream owns, so large answers are not copied.
void finish(WebKitURISchemeRequest* request, unsigned status, const char* type, std::string body, bool no_store) {
  const gsize size = body.size();
  // The string moves to the heap before data() is taken, because a short string keeps its
  // characters inside the object and a later move would leave the pointer dangling. The GBytes
  // deletes it when its last reference goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size,
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = answer_stream_new(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  // Headers given here replace the response's own: the type goes in again.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  // The page reads a large answer piece by piece, as it arrives.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
  if (no_store) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These drop only this function's own references; whatever still reads the answer holds its own,
  // which keeps the bytes alive after the return.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void send_answer(WebKitURISchemeRequest* request, Answer answer) {
  switch (answer.kind) {
    case Answer::Kind::Json:
      finish(request, 200, "application/json", std::move(answer.body), true);
      break;
    case Answer::Kind::Bytes:
      finish(request, 200, "application/octet-stream", std::move(answer.body), true);
      break;
    case Answer::Kind::Failure:
      finish(request, 400, "text/plain; charset=utf-8", std::move(answer.body), true);
      break;
  }
}

// The one answer of one request. It may be given from any thread; it reaches
// WebKit on the main loop, at its default priority, so it is not kept behind
// the streaming of other large answers. Dropped without an answer, it answers an error.
class Reply {
 public:
  // The reference keeps the request alive until deliver() drops it, however long the command
  // takes.
  explicit Reply(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() {
    if (!answered_) send(Answer::failure("La commande s'est terminée sans réponse"));
  }

  void send(Answer answer) {
    // The exchange lets exactly one caller through, even when two threads answer together; later
    // answers are dropped silently. That also makes the reference in request_ pass to a single
    // job, so it is released once.
    if (answered_.exchange(true)) return;
    auto* job = new Job{request_, std::move(answer)};
    // On the thread that owns the main context the answer goes out before send() returns; from
    // another thread it is queued there as a source that runs once.
    if (g_main_context_is_owner(g_main_context_default())) deliver(job);
    else g_idle_add_full(G_PRIORITY_DEFAULT, deliver, job, nullptr);
  }

 private:
  struct Job {
    WebKitURISchemeRequest* request;
    Answer answer;
  };
  static gboolean deliver(gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    send_answer(job->request, std::move(job->answer));
    g_object_unref(job->request);
    return G_SOURCE_REMOVE;
  }

  WebKitURISchemeRequest* request_;
  std::atomic<bool> answered_{false};
};

// A request comes from the page when its web view shows the app's origin and
// the request names no other origin.
bool from_own_page(WebKitURISchemeRequest* request, WebKitWebView* view) {
  if (webkit_uri_scheme_request_get_web_view(request) != view) return false;
  const char* shown = webkit_web_view_get_uri(view);
  // The slash after the origin matters: without it, an address whose host merely begins with the
  // same letters would match too.
  if (!shown || !std::string_view(shown).starts_with(std::string(kOrigin) + "/")) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  // A request without an Origin header passes here, having already met the test on the view's
  // address.
  return !origin || std::string_view(origin) == kOrigin;
}

// Gives an empty string when the arguments are not an object, the key is absent or its value is
// not a string, so callers cannot tell these cases from an empty text.
std::string text_arg(const Json& args, const char* key) {
  const auto found = args.is_object() ? args.find(key) : args.end();
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Answer json_text(std::string_view text) { return Answer::json(Json(std::string(text)).dump()); }

}  // namespace

void Shell::Impl::on_scheme_request(WebKitURISchemeRequest* request) {
  const std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  // The bare origin is accepted besides addresses below it. This test comes before the path is
  // used, since the path alone does not show which host was asked for.
  if (!uri.starts_with(std::string(kOrigin) + "/") && uri != kOrigin) {
    finish(request, 404, "text/plain; charset=utf-8", "Adresse inconnue : " + uri, false);
    return;
  }

  if (!path.starts_with(kIpcPrefix)) {
    auto answer = lookup_page_asset(*context.assets, path);
    if (!answer) finish(request, 404, "text/plain; charset=utf-8", "asset not found: " + path, false);
    else finish(request, 200, answer->mime.c_str(), std::move(answer->bytes), false);
    return;
  }

  // Shared because the responder is a copyable function: each copy holds the same Reply, and when
  // the last one goes unused the destructor still answers.
  auto reply = std::make_shared<Reply>(request);
  // Decoding follows the removal of the prefix, so "/ipc/plugin:dialog%7Cask" gives the name
  // "plugin:dialog|ask", the form that run_request and run_facility compare.
  const std::string name = percent_decode(std::string_view(path).substr(kIpcPrefix.size()));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Refused calls return before arrive(), so they take no place in the order and hold no later
  // call back.
  if (!method || std::string_view(method) != "POST" || !from_own_page(request, view)) {
    reply->send(Answer::failure("Appel refusé : " + name + " ne vient pas de la page de l'application"));
    return;
  }

  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  const bool bytes = type && std::string_view(type) == "application/octet-stream";
  ipc::Responder respond = [reply](Answer a) { reply->send(std::move(a)); };
  // The place is taken now, before the body is read, which fixes the call's turn. From here `go`
  // must be called on every path, failures included: a place whose body never comes would block
  // all calls after it.
  auto go = arrivals.arrive([this, name, bytes, respond](Result<std::string> text) {
    if (!text) return respond(Answer::failure(text.error()));
    run_request(name, bytes, std::move(*text), respond);
  });
  // No command reads a byte body: only its kind matters.
  GInputStream* body = bytes ? nullptr : webkit_uri_scheme_request_get_http_body(request);
  // An absent body counts as an empty one and still waits for the earlier calls.
  if (!body) return go(std::string());
  // Read off the window's thread; the call goes on in its turn once whole.
  read_body_async(body, std::move(go));
}

void Shell::Impl::run_request(const std::string& name, bool bytes, std::string body, ipc::Responder respond) {
  // Everything from here runs inside a GTK callback: nothing may escape it.
  try {
    ipc::Payload payload;
    if (bytes) payload.bytes = true;
    else payload.text = std::move(body);

    if (name.starts_with("plugin:")) {
      // read_payload gives an answer only when it refuses the call; otherwise payload.value serves
      // as the arguments below. Plugin calls take this path, while other names hand their payload
      // to the dispatcher unread.
      if (auto refused = ipc::read_payload(name, payload)) return respond(std::move(*refused));
      if (!config::is_granted(name, context.config.window.label, true))
        return respond(Answer::failure(name + " not allowed"));
      return run_facility(name, payload.value, std::move(respond));
    }
    // The dispatcher gets a copy of `respond`, because this line still needs it to answer when no
    // command has that name.
    if (!dispatcher.dispatch(name, std::move(payload), respond)) respond(Answer::failure(ipc::not_found(name)));
  } catch (const std::exception& e) {
    respond(Answer::failure("Erreur interne de l'appel " + name + " : " + e.what()));
  } catch (...) {
    respond(Answer::failure("Erreur interne de l'appel " + name));
  }
}

void Shell::Impl::run_facility(std::string_view key, const Json& args, std::function<void(Answer)> reply) {
  // The key splits at its first bar: "plugin:dialog|ask" gives "plugin:dialog" and "ask". Without
  // a bar both parts are the whole key, as npos + 1 wraps to 0.
  const std::string_view facility = key.substr(0, key.find('|'));
  const std::string_view command = key.substr(key.find('|') + 1);

  if (key == "plugin:app|version") return reply(json_text(context.config.version));
  if (key == "plugin:app|name") return reply(json_text(context.config.product_name));
  if (key == "plugin:app|identifier") return reply(json_text(context.config.identifier));

  if (facility == "plugin:dialog") {
    // These three cannot do without a text, so its absence is answered here, before a dialog
    // opens. Other dialog commands go straight on.
    if ((command == "ask" || command == "confirm" || command == "message") && !args.contains("message"))
      return reply(Answer::failure(ipc::argument_error("message", command, "command " + std::string(command) +
                                                                             " missing required key message")));
    return show_dialog(window, command, args.is_object() ? args : Json::object(), std::move(reply));
  }

  // The answer is the listener's number, taken from a counter that rises with each call, so
  // successive listeners get different ones.
  if (key == "plugin:event|listen") return reply(Answer::json(std::to_string(next_listener++)));
  if (key == "plugin:event|unlisten") return reply(Answer::json("null"));
  if (key == "plugin:event|emit" || key == "plugin:event|emit_to") {
    const auto payload = args.is_object() ? args.find("payload") : args.end();
    // An event without a payload is emitted with "null", so the receiver gets valid JSON either
    // way. Both emit forms do the same here: the target of emit_to is not read.
    emit(text_arg(args, "event"), payload == args.end() ? "null" : payload->dump());
    return reply(Answer::json("null"));
  }

  if (key == "plugin:opener|open_url") {
    const std::string url = text_arg(args, "url");
    // The scope is checked before the desktop sees the address; a missing "url" arrives here as an
    // empty string and is put to the same check.
    if (!config::opener_scope_allows(url))
      return reply(Answer::failure("Adresse hors de la portée de l'ouverture : " + url));
    GError* failure = nullptr;
    // The desktop's handler for the address, started without a shell.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &failure)) {
      std::string text = "Impossible d'ouvrir " + url + " : " + (failure ? failure->message : "");
      g_clear_error(&failure);
      return reply(Answer::failure(text));
    }
    return reply(Answer::json("null"));
  }

  if (key == "plugin:window-state|filename") return reply(json_text(kWindowStateFile));
  if (key == "plugin:window-state|save_window_state") {
    save_state();
    return reply(Answer::json("null"));
  }
  if (key == "plugin:window-state|restore_state") {
    restore_state();
    return reply(Answer::json("null"));
  }

  // Reached by a call that was granted but has no branch above, so it too gets an answer that
  // names it.
  reply(Answer::failure(std::string(key) + " is not available in this window"));
}

}  // namespace tornivex::shell

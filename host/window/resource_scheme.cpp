/*
 * Registers the app's scheme with a web context and answers its requests from memory. For each
 * request, the path is looked up in the table, and the bytes found are handed to WebKit as a
 * stream with status and headers; a path without a resource finishes with a not-found error.
 */
#include "resource_scheme.h"

#include <cstdint>
#include <vector>

#include "host/platform/gobject_ptr.h"
#include "host/resources/resources.h"
#include "host/window/app_origin.h"

namespace nubo::window {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer table) {
  auto resource = resources::get(*static_cast<const resources::Table*>(table), webkit_uri_scheme_request_get_path(request));
  if (!resource) {
    platform::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The bytes move to the heap because WebKit may read the stream after this function returns. The
  // GBytes free function deletes the vector with the last reference; the stream holds one, so
  // owned->size() stays valid below after the local reference is dropped.
  auto* owned = new std::vector<std::uint8_t>(std::move(resource->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::vector<std::uint8_t>*>(text); }, owned);
  platform::GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  // A full response, so that the page's fetch() sees the content type in the headers too.
  platform::GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(owned->size())));
  webkit_uri_scheme_response_set_content_type(response.get(), resource->contentType.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", resource->contentType.c_str());
  soup_message_headers_set_content_length(headers, static_cast<goffset>(owned->size()));
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// The context keeps just the table's address, so the table must outlive every request. The cast
// only fits the untyped user data; answer reads it as const again.
void serveResources(WebKitWebContext* context, const resources::Table& table) {
  webkit_web_context_register_uri_scheme(context, kScheme, answer, const_cast<resources::Table*>(&table), nullptr);
  // Secure, so that the page is a secure context (crypto.randomUUID and friends); deliberately
  // not "local", which would let the page read files.
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace nubo::window

/*
 * Turns a WebDAV folder listing into entries by parsing it into a libxml2 tree and walking the
 * response elements under the root. The last segment of each decoded href is the name, and a
 * collection element inside the response marks a folder. The listed folder's own response is
 * dropped by comparing paths, so both sides go through decodedPath first. Node pointers belong to
 * the document and are valid only while it is held.
 */
#include "propfind_listing.h"

#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace nubo::sync::remote {
namespace {

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// Compares the namespace address and the local name, so the prefix a server picks (D:, d: or none)
// makes no difference. An element without a namespace never matches.
bool isDav(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         xmlStrEqual(node->ns->href, reinterpret_cast<const xmlChar*>("DAV:")) &&
         xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// Searches depth first and returns the first match in document order; the starting node itself is
// not tested.
const xmlNode* findDescendant(const xmlNode* node, const char* name) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (isDav(child, name)) return child;
    if (const xmlNode* found = findDescendant(child, name)) return found;
  }
  return nullptr;
}

std::string textOf(const xmlNode* node) {
  // xmlNodeGetContent returns an allocated copy that must be released with xmlFree.
  std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
  return content ? std::string(reinterpret_cast<const char*>(content.get())) : std::string();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A % without two hex digits after it is kept as it stands. Decoded text is not decoded again:
    // %2541 gives %41, not A.
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) << 4 | hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "https://host:port/a/b/" and "/a/b" both give "/a/b", decoded.
std::string decodedPath(std::string_view href) {
  if (const std::size_t scheme = href.find("://"); scheme != std::string_view::npos) {
    // Starting past "://" finds the first slash after the host; an address without one stands for
    // the root path.
    const std::size_t pathStart = href.find('/', scheme + 3);
    href = pathStart == std::string_view::npos ? std::string_view("/") : href.substr(pathStart);
  }
  std::string path = percentDecoded(href);
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

}  // namespace

std::expected<std::vector<RemoteEntry>, std::string> parsePropfindListing(std::string_view xml, std::string_view folderPath) {
  // The parser's global state is set up once, before any two threads could race to do it.
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  // No network access and no entity substitution: the answer comes from outside.
  std::unique_ptr<xmlDoc, DocumentFree> document(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  // Text that is not well-formed XML gives no document and so ends here too.
  if (!root || !isDav(root, "multistatus")) return std::unexpected("the server's folder listing is not a WebDAV answer");

  const std::string self = decodedPath(folderPath);
  std::vector<RemoteEntry> entries;
  for (const xmlNode* response = root->children; response; response = response->next) {
    if (!isDav(response, "response")) continue;
    const xmlNode* href = findDescendant(response, "href");
    if (!href) continue;
    const std::string path = decodedPath(textOf(href));
    if (path == self) continue;
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path of just "/" leaves no name after its slash. For "/dav/my%20files/" the trailing slash
    // is already gone, so the name is "my files".
    if (name.empty()) continue;
    entries.push_back(RemoteEntry{std::move(name), findDescendant(response, "collection") != nullptr});
  }
  return entries;
}

}  // namespace nubo::sync::remote

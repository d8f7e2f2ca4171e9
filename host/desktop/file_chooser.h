#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "bridge/router.h"

namespace nubo::desktop {

// Writes `content` to `path` so that the path holds either what it held before or all of
// `content`, never part of it: the bytes go to a new file beside it, reach the disk, and only
// then take the path's name. Answers the error text on failure; the temporary file is gone.
std::expected<void, std::string> writeFileWhole(const std::string& path, std::string_view content);

// A name for the chooser's name field: the page proposes it, so only its last path component
// is kept and it can never point the chooser anywhere.
std::string suggestedFileName(std::string_view proposed);

// Reads a whole file of at most `limit` bytes; answers the error text otherwise.
std::expected<std::string, std::string> readFileUpTo(const std::string& path, std::size_t limit);

// Makes the content of a file the host builds itself from the request's arguments, for content
// too large to carry from the page; answers the failure that stops it otherwise.
using MakeContent = std::function<std::expected<std::string, bridge::Failure>(const bridge::Json& args)>;
using ContentMakers = std::map<std::string, MakeContent, std::less<>>;

// Service "files", through the desktop's file chooser (the portal where one runs, GTK's own
// dialog otherwise); the paths come only from the chooser, the page never names one:
// - "saveAs" {suggestedName, content}: writes the content where the user chose and answers the
//   path, or null when the user cancelled;
// - "saveMadeAs" {suggestedName, kind, ...}: the same for the content the maker of `kind` makes
//   from the arguments once the user has chosen;
// - "openText" {}: answers {path, content} of the file the user chose, or null.
// - "chooseFolder" {}: answers the path of the folder the user chose, or null.
void registerFileChooser(bridge::Router& router, std::function<GtkWindow*()> parent, ContentMakers makers);

}  // namespace nubo::desktop

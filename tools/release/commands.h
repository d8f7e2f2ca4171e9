#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

// The release tool's subcommands. Each answers what it prints on success, or an error.
namespace nubo::release {

struct KeygenOptions {
  std::string secretKeyPath;
  std::string publicKeyPath;
  std::optional<std::string> passwordFile;
};

struct SignOptions {
  std::string secretKeyPath;
  std::optional<std::string> passwordFile;
  std::string version;
  std::vector<std::string> files;
};

struct PlatformFile {
  std::string key;   // e.g. "windows-x86_64"
  std::string path;  // the signed file; its signature is beside it as <path>.minisig
};

struct ManifestOptions {
  std::string version;
  std::string notesPath;
  std::string baseUrl;
  std::optional<std::string> pubDate;
  std::string outputPath;
  std::vector<PlatformFile> platforms;
};

// Writes both key files and answers the public key's base64 text, the value of the build
// setting NUBO_UPDATE_PUBKEY.
std::expected<std::string, std::string> keygen(const KeygenOptions& options);

// The base64 text of an existing public key file.
std::expected<std::string, std::string> publicKeyText(const std::string& publicKeyPath);

// Writes <file>.minisig beside every file: prehashed, with a trusted comment naming the file
// and the version.
std::expected<std::string, std::string> sign(const SignOptions& options);

// Writes latest.json in the per-platform form.
std::expected<std::string, std::string> manifest(const ManifestOptions& options);

}  // namespace nubo::release

// nubo-release: key pairs, signatures and the update manifest for a release of Nubo.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands.h"

namespace {

using nubo::release::PlatformFile;

// Goes to standard output when asked for, and to standard error after a mistake.
constexpr const char* kUsage = R"(usage:
  nubo-release keygen --secret-key FILE --public-key FILE [--password-file FILE]
      Makes a key pair and prints the public key text for -DNUBO_UPDATE_PUBKEY=...
      Without --password-file the secret key is stored unencrypted.
  nubo-release pubkey --public-key FILE
      Prints the public key text of an existing key.
  nubo-release sign --secret-key FILE [--password-file FILE] --version VERSION FILE...
      Writes FILE.minisig beside every FILE.
  nubo-release manifest --version VERSION --notes FILE --base-url URL --output FILE
                        [--pub-date RFC3339] PLATFORM=FILE...
      Writes latest.json; each FILE must be signed, and is served at URL/<its name>.
)";

// "--name value" options and the remaining words.
struct Arguments {
  // Keyed by the full option name, dashes included, e.g. "--version".
  std::map<std::string, std::string> options;
  // In the order given: files for sign, PLATFORM=FILE pairs for manifest.
  std::vector<std::string> words;

  // An option given with an empty value counts as present and answers an empty string, not
  // nullopt.
  std::optional<std::string> optional(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional(it->second);
  }
};

// Splits what follows the command into options and plain words, which may be mixed freely. `known`
// holds the options the command accepts; another word starting with "--" is an error, and so is
// the "--name=value" form.
std::expected<Arguments, std::string> parse(int argc, char** argv, const std::set<std::string>& known) {
  Arguments arguments;
  // argv[0] is the program and argv[1] the command, so the arguments start at 2.
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (!word.starts_with("--")) {
      arguments.words.push_back(word);
      continue;
    }
    if (!known.contains(word)) return std::unexpected("unknown option " + word);
    if (i + 1 == argc) return std::unexpected(word + " needs a value");
    // The next word is taken as the value even if it starts with "--", and a repeated option keeps
    // its last value.
    arguments.options[word] = argv[++i];
  }
  return arguments;
}

std::expected<std::string, std::string> required(const Arguments& arguments, const std::string& name) {
  if (auto value = arguments.optional(name)) return *value;
  return std::unexpected("missing " + name);
}

// Each command parses with its own set of options, checks the required ones and then calls its
// function in nubo::release. main prints the answer exactly as returned, so keygen and pubkey,
// which get bare text back, add their line ends here.
std::expected<std::string, std::string> run(const std::string& command, int argc, char** argv) {
  if (command == "keygen") {
    auto args = parse(argc, argv, {"--secret-key", "--public-key", "--password-file"});
    if (!args) return std::unexpected(args.error());
    auto secret = required(*args, "--secret-key");
    auto pub = required(*args, "--public-key");
    // With both missing, the secret key is reported first.
    if (!secret || !pub) return std::unexpected(secret ? pub.error() : secret.error());
    auto text = nubo::release::keygen({*secret, *pub, args->optional("--password-file")});
    if (!text) return text;
    return "Public key text (configure the build with -DNUBO_UPDATE_PUBKEY=<this>):\n" + *text + "\n";
  }
  if (command == "pubkey") {
    auto args = parse(argc, argv, {"--public-key"});
    if (!args) return std::unexpected(args.error());
    auto pub = required(*args, "--public-key");
    if (!pub) return std::unexpected(pub.error());
    auto text = nubo::release::publicKeyText(*pub);
    // Both branches need the same type, so the string with its line end is wrapped explicitly.
    return text ? std::expected<std::string, std::string>(*text + "\n") : text;
  }
  if (command == "sign") {
    auto args = parse(argc, argv, {"--secret-key", "--password-file", "--version"});
    if (!args) return std::unexpected(args.error());
    auto secret = required(*args, "--secret-key");
    auto version = required(*args, "--version");
    if (!secret || !version) return std::unexpected(secret ? version.error() : secret.error());
    if (args->words.empty()) return std::unexpected("name at least one file to sign");
    return nubo::release::sign({*secret, args->optional("--password-file"), *version, args->words});
  }
  if (command == "manifest") {
    auto args = parse(argc, argv, {"--version", "--notes", "--base-url", "--output", "--pub-date"});
    if (!args) return std::unexpected(args.error());
    nubo::release::ManifestOptions options;
    // Pairs each required field with its option name; the first one missing, in this order,
    // becomes the error.
    for (auto [field, name] : {std::pair{&options.version, "--version"}, {&options.notesPath, "--notes"},
                               {&options.baseUrl, "--base-url"}, {&options.outputPath, "--output"}}) {
      auto value = required(*args, name);
      if (!value) return std::unexpected(value.error());
      *field = *value;
    }
    options.pubDate = args->optional("--pub-date");
    for (const std::string& word : args->words) {
      // Splits at the first '=', so "windows-x86_64=out/a=b.exe" gives the key "windows-x86_64"
      // and the path "out/a=b.exe". An '=' at position 0 would mean an empty key.
      std::size_t equals = word.find('=');
      if (equals == std::string::npos || equals == 0) return std::unexpected("expected PLATFORM=FILE, got " + word);
      options.platforms.push_back(PlatformFile{word.substr(0, equals), word.substr(equals + 1)});
    }
    if (options.platforms.empty()) return std::unexpected("name at least one PLATFORM=FILE");
    return nubo::release::manifest(options);
  }
  return std::unexpected("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  // argc is checked first, so argv[1] is read only when it exists. Help that was asked for exits
  // with 0, a call without a command with 2.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  auto result = run(argv[1], argc, argv);
  if (!result) {
    // A failed command exits with 1 and prints nothing to standard output, so a script capturing
    // that output does not take an error for a key text.
    std::fprintf(stderr, "nubo-release: %s\n%s", result.error().c_str(), kUsage);
    return 1;
  }
  std::fputs(result->c_str(), stdout);
  return 0;
}

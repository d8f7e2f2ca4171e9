/*
 * Walks the line once with a single index and builds one argument at a time, from the first word
 * on, with no separate rule for a program name.
 */
#include "command_line.h"

namespace nubo::update::windows {

std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  auto isBlank = [&](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };
  while (true) {
    while (i < line.size() && isBlank(i)) ++i;
    if (i == line.size()) return args;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(i))) {
      if (line[i] == '\\') {
        // Three backslashes and a mark give one backslash and a literal mark; two give one
        // backslash and leave the mark for the next turn, which opens or closes the quoted part.
        std::size_t count = line.find_first_not_of('\\', i);
        count = (count == std::string_view::npos ? line.size() : count) - i;
        i += count;
        bool beforeMark = i < line.size() && line[i] == '"';
        argument.append(beforeMark ? count / 2 : count, '\\');
        if (beforeMark && count % 2 == 1) {
          argument += '"';
          ++i;
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    // Added even when empty, so a bare pair of marks yields an empty argument.
    args.push_back(std::move(argument));
  }
}

}  // namespace nubo::update::windows

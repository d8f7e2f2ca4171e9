#pragma once

namespace nubo::app {

// Writes every message of the web views' consoles to standard output, so that the tests of
// the automation build can read what the UI reported. Call once the main window exists.
void echoConsoleToStdout();

}  // namespace nubo::app

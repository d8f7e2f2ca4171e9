#pragma once

namespace nubo::app {

// Set per executable: only the build that the end-to-end tests drive allows WebDriver in.
extern const bool kAllowAutomation;

}  // namespace nubo::app

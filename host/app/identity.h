#pragma once

namespace nubo::app {

inline constexpr const char* kProductName = "nubo";
inline constexpr const char* kVersion = "0.4.0";
// Names the per-user folders (database, web view data) and the notification sender.
inline constexpr const char* kIdentifier = "Nubo";
// The name a running Nubo owns on the session bus, so that a second start finds it.
inline constexpr const char* kApplicationId = "app.nubo.Nubo";

}  // namespace nubo::app

#pragma once

#include <memory>

#include <glib-object.h>

namespace nubo::platform {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object) g_object_unref(object);
  }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};

using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const noexcept {
    if (error) g_error_free(error);
  }
};

using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GVariantUnref {
  void operator()(GVariant* value) const noexcept {
    if (value) g_variant_unref(value);
  }
};

// Owns one reference of a GVariant (never a floating one).
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

}  // namespace nubo::platform

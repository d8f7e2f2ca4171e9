#pragma once

#include <expected>
#include <string>

#include "signature/bytes.h"

namespace nubo::update::linux_install {

// Whether `file` is a whole ELF program this machine can run: an executable or
// position-independent executable of this processor, word size and byte order, every header
// and loaded segment inside the file. A program cut short on its way would fail to start only
// after it had replaced the working one.
std::expected<void, std::string> checkRunnableElf(signature::ByteView file);

}  // namespace nubo::update::linux_install

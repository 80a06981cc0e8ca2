#pragma once
// The signing secret: read from its file, or made and written with owner-only access when the
// file does not exist yet.

#include <string>

#include "platform/core/Result.h"

namespace motorua::server {

/// The secret's raw bytes. A file readable by group or others is refused, as is one too short
/// to sign with.
Result<std::string> loadOrCreateSecret(const std::string& path);

}  // namespace motorua::server

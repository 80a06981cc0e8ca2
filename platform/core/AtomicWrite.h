#pragma once
// Whole-file writes that a crash or a full disk cannot cut short: the text goes to a temporary
// file beside the target, is flushed to the disk and then renamed over the target, so a reader
// finds the old file (or none) until the new one is complete.

#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace motorua {

/// Replaces `path` with `text`, the file getting `mode`. On failure the target is as it was and
/// the temporary file (`path` + ".XXXXXX", a name of its own) is gone.
Result<void> writeFileAtomically(const std::string& path, std::string_view text, int mode = 0644);

}  // namespace motorua

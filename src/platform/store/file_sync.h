#pragma once

namespace nimbrel::platform {

/// Call after a commit: where the files live only in memory (a web page), has them copied to
/// lasting storage. A desktop's files are already on disk.
void keepFilesDurable();

}  // namespace nimbrel::platform

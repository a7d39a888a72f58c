#pragma once

namespace nimbrel::platform {

/// Call after a commit: where the files live only in memory (a web page), has them copied to
/// lasting storage. A desktop's files are already on disk.
void keepFilesDurable();

/// Call once the player has progress worth keeping: where the system may clear the files to
/// free space (a web page's storage), asks it to keep them. Nothing on a desktop.
void askToKeepFiles();

}  // namespace nimbrel::platform

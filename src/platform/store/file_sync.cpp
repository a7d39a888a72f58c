#include "platform/store/file_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace nimbrel::platform {

void keepFilesDurable() {
#ifdef __EMSCRIPTEN__
  // The page writes the files that changed to IndexedDB at once (web/shell.html).
  EM_ASM({
    if (Module.persistSaves) Module.persistSaves();
  });
#endif
}

void askToKeepFiles() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.keepStorage) Module.keepStorage();
  });
#endif
}

}  // namespace nimbrel::platform

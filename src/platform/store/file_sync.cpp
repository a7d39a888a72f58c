#include "platform/store/file_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace nimbrel::platform {

void keepFilesDurable() {
#ifdef __EMSCRIPTEN__
  // The page copies the saves folder to IndexedDB, one copy at a time (web/shell.html).
  EM_ASM({
    if (Module.persistSaves) Module.persistSaves();
  });
#endif
}

}  // namespace nimbrel::platform

# The web build (emscripten). Its libraries are wasm builds of Debian's source packages in one
# prefix (web/build-deps.sh); emscripten's own ports would be downloaded from the internet.
set(NIMBREL_WEB_PREFIX "" CACHE PATH "prefix with the wasm builds of the libraries")
if(NOT NIMBREL_WEB_PREFIX)
  message(FATAL_ERROR "set NIMBREL_WEB_PREFIX to the prefix web/build-deps.sh installed into")
endif()
add_library(nimbrel_deps INTERFACE)
target_include_directories(nimbrel_deps SYSTEM INTERFACE
  ${NIMBREL_WEB_PREFIX}/include/SDL2 ${NIMBREL_WEB_PREFIX}/include)
foreach(lib SDL2_ttf SDL2_mixer SDL2_image freetype SDL2 box2d sqlite3)
  target_link_libraries(nimbrel_deps INTERFACE ${NIMBREL_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()

# CLI11 is header-only: Debian's copy is used as it is, through a folder that holds nothing but
# it (the rest of /usr/include is the desktop's and must stay out of the wasm build).
find_path(NIMBREL_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT NIMBREL_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11's headers are missing: run tools/bootstrap.sh (libcli11-dev)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${NIMBREL_CLI11_INCLUDE}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)

# emscripten 3.1.6's libc++ has the coroutine library only as <experimental/coroutine>.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/shim)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Without caught exceptions a throw aborts the page; they are JS-based in this emscripten.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Links the browser page (nimbrel.html and its .js, .wasm, .data) and the same program for node
# (nimbrel_node.js: headless runs on the real file system, to compare with the desktop build).
function(nimbrel_web_programs)
  set(fonts /usr/share/fonts/truetype/dejavu)
  set(web ${CMAKE_CURRENT_SOURCE_DIR}/web)
  # The page downloads the fonts: only the Latin letters and the punctuation the game writes
  # (a third of their size), when Debian's fonttools is there to cut them.
  set(sent ${fonts})
  find_program(PYFTSUBSET pyftsubset)
  if(PYFTSUBSET)
    set(sent ${CMAKE_CURRENT_BINARY_DIR}/fonts)
    file(MAKE_DIRECTORY ${sent})
    foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
      if(NOT EXISTS ${sent}/${font} OR ${fonts}/${font} IS_NEWER_THAN ${sent}/${font})
        execute_process(COMMAND ${PYFTSUBSET} ${fonts}/${font} --output-file=${sent}/${font}
          --unicodes=U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-2193,U+2212,U+2122
          --layout-features=kern,liga --no-hinting RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR "pyftsubset could not cut ${font}")
        endif()
      endif()
    endforeach()
  endif()
  target_link_options(nimbrel PRIVATE
    "SHELL:--preload-file ${sent}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${sent}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
    "-sEXPORTED_FUNCTIONS=[_main,_nimbrel_page_playable]"
    # SDL2's JS helpers: emscripten adds them by itself only for its own SDL2 port.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/sdl2_library_funcs.json
    "SHELL:--shell-file ${web}/shell.html")
  set_target_properties(nimbrel PROPERTIES SUFFIX ".html"
    LINK_DEPENDS "${web}/shell.html;${sent}/DejaVuSans.ttf;${sent}/DejaVuSans-Bold.ttf")

  add_executable(nimbrel_node src/app/main.cpp)
  target_link_libraries(nimbrel_node PRIVATE nimbrel_game)
  # node 18 and later have fetch, which this emscripten then misuses to load the wasm by path.
  target_link_options(nimbrel_node PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
  set_target_properties(nimbrel_node PROPERTIES SUFFIX ".js")

  # The page's icons, drawn by the game's own art code, and what a host serves: files named by
  # content, the offline copy's worker, the favicon, and gzip and Brotli copies (web/finish.py).
  add_executable(nimbrel_web_icons web/icons.cpp)
  target_link_libraries(nimbrel_web_icons PRIVATE nimbrel_game)
  target_link_options(nimbrel_web_icons PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
  set_target_properties(nimbrel_web_icons PROPERTIES SUFFIX ".js")
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(icons ${out}/icon-32.png ${out}/icon-192.png ${out}/icon-512.png ${out}/icon-maskable-512.png)
  add_custom_command(OUTPUT ${icons} DEPENDS nimbrel_web_icons
    COMMAND node ${out}/nimbrel_web_icons.js ${out} VERBATIM)
  add_custom_command(OUTPUT ${out}/sw.js ${out}/favicon.ico
    DEPENDS nimbrel ${icons} ${web}/finish.py ${web}/sw.js ${web}/nimbrel.webmanifest
    COMMAND python3 ${web}/finish.py ${out} ${web} VERBATIM)
  add_custom_target(nimbrel_page ALL DEPENDS ${out}/sw.js)
endfunction()

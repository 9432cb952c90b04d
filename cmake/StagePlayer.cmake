# Copies the runtime files of the web player (script, cores, WebAssembly and
# licences; no source maps) from SRC to DST.
if(NOT EXISTS "${SRC}/ruffle.js")
  message(FATAL_ERROR "The web player is missing in ${SRC}: run scripts/setup.sh (npm ci).")
endif()
file(MAKE_DIRECTORY "${DST}")
file(GLOB files "${SRC}/*.js" "${SRC}/*.wasm" "${SRC}/LICENSE*" "${SRC}/package.json")
foreach(f ${files})
  get_filename_component(name "${f}" NAME)
  file(COPY_FILE "${f}" "${DST}/${name}" ONLY_IF_DIFFERENT)
endforeach()

# Installs the build into PREFIX and checks what a Linux desktop needs of it.
# Run by CTest: cmake -DBUILD_DIR=... -DPREFIX=... [-DDESKTOP_FILE_VALIDATE=...]
#                     [-DUPDATE_MIME_DATABASE=...] -P check-install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/quillet
  share/quillet/Resources/QuilletDocs.pdf
  share/applications/quillet.desktop
  share/icons/hicolor/scalable/apps/quillet.svg
  share/mime/packages/quillet.xml)
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# Everything of the build's Resources folder is installed with it.
file(GLOB built RELATIVE "${BUILD_DIR}/Resources" "${BUILD_DIR}/Resources/*")
foreach(name IN LISTS built)
  if(NOT EXISTS "${PREFIX}/share/quillet/Resources/${name}")
    message(FATAL_ERROR "resource not installed: ${name}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/quillet.desktop" entry)
foreach(line "Exec=quillet %F" "Icon=quillet" "MimeType=application/x-quillet-set;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "desktop entry lacks: ${line}")
  endif()
endforeach()

if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/quillet.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: entry not validated")
endif()

if(UPDATE_MIME_DATABASE)
  execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${PREFIX}/share/mime" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database failed")
  endif()
  file(READ "${PREFIX}/share/mime/globs2" globs)
  string(FIND "${globs}" "application/x-quillet-set:*.set" at)
  if(at LESS 0)
    message(FATAL_ERROR "the MIME database does not map *.set to application/x-quillet-set")
  endif()
else()
  message(STATUS "update-mime-database not found: MIME type not compiled")
endif()

file(REMOVE_RECURSE "${PREFIX}")

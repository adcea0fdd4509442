# Run by CPack after it has written the package (CPACK_POST_BUILD_SCRIPTS). CPack sums the
# sizes that links point to, and the program folder's speech dictionary links to the installed
# naist-jdic (100 MB). Installed-Size is recounted as dpkg-gencontrol counts it: each file's
# size in KiB rounded up, 1 for each link and folder; the package is then rebuilt around it.
foreach(deb ${CPACK_PACKAGE_FILES})
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/usr/*)
  set(size 0)
  foreach(entry ${entries})
    if(IS_SYMLINK ${entry} OR IS_DIRECTORY ${entry})
      math(EXPR size "${size} + 1")
    else()
      file(SIZE ${entry} bytes)
      math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${size}" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()

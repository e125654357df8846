# Run by CPack once it has built the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CMake 3.25's debug symbols package, qz20-dbgsym, needs two mends before
# Debian's tools accept it: its md5sums name the files by CPack's staging paths
# (so dpkg --verify and lintian find none of them), and it has no
# documentation folder, which every Debian package has; like Debian's own
# -dbgsym packages, its folder becomes a link to qz20's, which it depends on.
# The debug files also lose the execute bits that the copied programs had.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  string(REGEX REPLACE "^.*/([^/_]+)-dbgsym_[^/]*$" "\\1" program_package "${package}")
  set(root "${CPACK_TOPLEVEL_DIRECTORY}/mended-dbgsym")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${root}"
                  COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
  list(SORT debug_files)
  set(md5sums "")
  foreach(debug_file IN LISTS debug_files)
    file(CHMOD "${root}/${debug_file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
         WORLD_READ)
    file(MD5 "${root}/${debug_file}" sum)
    string(APPEND md5sums "${sum}  ${debug_file}\n")
  endforeach()
  file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")

  file(MAKE_DIRECTORY "${root}/usr/share/doc")
  file(CREATE_LINK "${program_package}" "${root}/usr/share/doc/${program_package}-dbgsym"
       SYMBOLIC)

  execute_process(COMMAND dpkg-deb --root-owner-group --build "${root}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()

# Run by `cmake --install` for the desktop build, after the card's folder
# is in place: its favorites and missing list where it has none, the
# command in bin, a link to the program in that folder
# (the program finds its card through the link), and the menu entry, which
# names the command by its installed path.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# The lists the selector rewrites are the user's once there: an install
# over an earlier one keeps them.
foreach(list gamesifter-favorites.cfg gamesifter-missing.cfg)
    if(EXISTS "${root}/lib/gamesifter/cfg/${list}")
        message(STATUS "Kept: ${root}/lib/gamesifter/cfg/${list}")
    else()
        file(INSTALL "${GAMESIFTER_SOURCE_DIR}/card/cfg/${list}" DESTINATION "${root}/lib/gamesifter/cfg")
    endif()
endforeach()
file(MAKE_DIRECTORY "${root}/bin" "${root}/share/applications")
message(STATUS "Installing: ${root}/bin/gamesifter -> ../lib/gamesifter/gamesifter")
file(CREATE_LINK "../lib/gamesifter/gamesifter" "${root}/bin/gamesifter" SYMBOLIC)
file(READ "${GAMESIFTER_SOURCE_DIR}/desktop/gamesifter.desktop.in" entry)
# A relative prefix is where the install ran; the desktop reads the entry
# from elsewhere.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(REPLACE "@PROGRAM@" "${prefix}/bin/gamesifter" entry "${entry}")
message(STATUS "Installing: ${root}/share/applications/gamesifter.desktop")
file(WRITE "${root}/share/applications/gamesifter.desktop" "${entry}")

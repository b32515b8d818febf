# ENiGMA½ keeps its users in SQLite (Debian's libsqlite3-dev). Without it marvol and make-users
# are built all the same and say, when asked for --host enigma, that they cannot read or write
# its file.
find_package(SQLite3)
if(NOT SQLite3_FOUND)
  message(STATUS "SQLite not found (Debian libsqlite3-dev): marvol and make-users are built "
                 "without --host enigma")
endif()

# Gives target the sources with_sqlite, linked with SQLite, where it is found, and otherwise the
# sources without_sqlite (none when it is "").
function(marvol_sqlite_sources target with_sqlite without_sqlite)
  if(SQLite3_FOUND)
    target_sources(${target} PRIVATE ${with_sqlite})
    target_link_libraries(${target} PRIVATE SQLite::SQLite3)
  elseif(NOT without_sqlite STREQUAL "")
    target_sources(${target} PRIVATE ${without_sqlite})
  endif()
endfunction()

# Tests of the shell helpers in scripts/.
add_test(NAME scripts_mariadb_restart
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts_mariadb_restart.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts_mariadb_restart PROPERTIES TIMEOUT 120 LABELS mariadb)

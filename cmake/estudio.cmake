# The string engine (cadena), the readers and writers of cases around it (adaptadores) and the
# command plovek-estudio, with their tests. The legacy plovek links none of them.

find_package(CLI11 REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)

plovek_library(cadena cadena)
plovek_library(adaptadores adaptadores)
target_link_libraries(adaptadores PUBLIC cadena PRIVATE recordio listing tomlplusplus::tomlplusplus
                      nlohmann_json::nlohmann_json fmt::fmt)
plovek_library(estudio estudio)
target_link_libraries(estudio PUBLIC adaptadores PRIVATE CLI11::CLI11)

add_executable(plovek-estudio src/estudio/main.cpp)
target_link_libraries(plovek-estudio PRIVATE estudio adaptadores)
install(TARGETS plovek-estudio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/plovek-estudio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

plovek_tests(cadena LINK cadena)
plovek_tests(adaptadores LINK adaptadores informe nlohmann_json::nlohmann_json RUNS plovek plovek-informe)
# The whole runs of tests/e2e run plovek-estudio too.
if(TARGET e2e-tests)
  target_link_libraries(e2e-tests PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(e2e-tests PRIVATE PLOVEK_ESTUDIO_EXE="$<TARGET_FILE:plovek-estudio>")
  add_dependencies(e2e-tests plovek-estudio)
endif()
# plovek-informe finds the most and least stressed insulator and designs its ring through the
# string engine.
target_link_libraries(informe PRIVATE cadena)
if(TARGET cadena-bench)
  target_link_libraries(cadena-bench PRIVATE cadena)
endif()

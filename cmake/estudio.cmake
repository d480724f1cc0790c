# Around the string engine: the study unit (estudios), the readers and writers of cases
# (formatos), the file library (archivos) and the command plovek-estudio, with their tests and
# the engine's. The legacy plovek links none of them.

find_package(tomlplusplus REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)

# The header-only libraries of estudios and formatos (cmake/bibliotecas.cmake). toml++ in its
# header-only form, like {fmt}: nothing of them is loaded when a command starts. (The package's
# target would link its shared library.)
add_library(plovek-cabeceras INTERFACE)
get_target_property(toml_include tomlplusplus::tomlplusplus INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(plovek-cabeceras SYSTEM INTERFACE ${toml_include})
target_compile_definitions(plovek-cabeceras INTERFACE TOML_HEADER_ONLY=1)
target_link_libraries(plovek-cabeceras INTERFACE nlohmann_json::nlohmann_json fmt::fmt-header-only)
# The reader of plovek's data files, over the record runtime's free-form value reader.
plovek_library(datos-plovek datos-plovek)
target_link_libraries(datos-plovek PUBLIC formatos PRIVATE recordio listing)
plovek_library(estudio estudio)
target_link_libraries(estudio PUBLIC formatos datos-plovek archivos estudios orden)

add_executable(plovek-estudio src/estudio/main.cpp)
target_link_libraries(plovek-estudio PRIVATE estudio)
# Linked statically as plovek is, the command starts without relocating the shared C++ library
# (some 2 million instructions of a run).
if(PLOVEK_STATIC AND NOT PLOVEK_SANITIZE AND NOT PLOVEK_FUZZ)
  target_link_options(plovek-estudio PRIVATE -static)
endif()
install(TARGETS plovek-estudio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/plovek-estudio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

plovek_tests(cadena LINK cadena)
plovek_tests(estudio LINK estudio)
plovek_tests(estudios LINK estudios)
plovek_tests(archivos LINK archivos)
plovek_tests(orden LINK orden)
plovek_tests(formatos LINK formatos nlohmann_json::nlohmann_json)
# The data files read as plovek reads them, against plovek's own table read by plovek-informe's
# reader.
plovek_tests(datos-plovek LINK datos-plovek estudios informe RUNS plovek plovek-informe)
# The whole runs of tests/e2e run plovek-estudio too.
if(TARGET e2e-tests)
  target_link_libraries(e2e-tests PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(e2e-tests PRIVATE PLOVEK_ESTUDIO_EXE="$<TARGET_FILE:plovek-estudio>")
  add_dependencies(e2e-tests plovek-estudio)
endif()
if(TARGET cadena-bench)
  target_link_libraries(cadena-bench PRIVATE cadena)
endif()
if(TARGET red-bench)
  target_link_libraries(red-bench PRIVATE cadena)
endif()

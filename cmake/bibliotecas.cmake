# The libraries of the string engine that the command, the module and the page share, defined
# once: the engine (cadena), the study unit (estudios), the file library (archivos, whose
# refusal the readers give), the command line (orden, whose refusal the case of the options
# gives) and the readers and writers of cases (formatos). The project's CMakeLists.txt and the page's build (src/web/CMakeLists.txt) both
# include this file; each defines the target plovek-cabeceras, the header-only libraries
# (toml++, {fmt}, nlohmann-json) as it finds them.

get_filename_component(plovek_src ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)

# One library per folder: every source file of the folder but its main.cpp belongs to it.
function(plovek_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${plovek_src}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${plovek_src})
endfunction()

# The engine: standard library only.
plovek_library(cadena cadena)
plovek_library(estudios estudios)
target_link_libraries(estudios PUBLIC cadena PRIVATE plovek-cabeceras)
# The file library, which knows nothing of the engine; the page takes only its refusal.
plovek_library(archivos archivos)
# The command line of both commands: the table of a command's options and its one reader, over
# the engine's number reader and tension rule; the page takes only its refusal.
plovek_library(orden orden)
target_link_libraries(orden PUBLIC cadena)
# The reader of plovek's data files (src/datos-plovek, over the legacy record runtime) and the
# formats of field solves (src/formatos-campo) are libraries of the native build alone
# (cmake/estudio.cmake, cmake/campo.cmake), which the page has no use for.
plovek_library(formatos formatos)
target_link_libraries(formatos PUBLIC estudios cadena archivos orden PRIVATE plovek-cabeceras)

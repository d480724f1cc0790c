# The native test of what the web page's build adds to the engine: the conversions of doubles
# that emscripten's standard library lacks. The page itself is built by src/web/CMakeLists.txt
# under emscripten (make web).
if(EXISTS /usr/include/fast_float/fast_float.h)
  plovek_tests(web LINK fmt::fmt)
else()
  message(STATUS "fast_float is missing: the web build's conversion test is left out (bash tools/setup build web)")
endif()

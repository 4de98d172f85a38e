# Settings of the cross builds for Windows (the i686 deliverables and their x86_64 twins, which
# only the Wine tests use). The programs run on Windows 9x: no API newer than Windows 95 and
# NT 4 is declared, the C++ runtime is linked in, and no C++ exception leaves our code (one that
# the runtime raises ends the program instead of unwinding through the platform's frames).
enable_language(RC)
add_compile_definitions(WINVER=0x0400 _WIN32_WINNT=0x0400 _WIN32_IE=0x0400 WIN32_LEAN_AND_MEAN
                        NOMINMAX)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
add_link_options(-static -static-libgcc -static-libstdc++ -s)

# kz_win32_program(name SOURCES... LIBS...): a GUI program delivered as ${KZ_DELIVERY_DIR}/name.exe.
function(kz_win32_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} WIN32 ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KZ_DELIVERY_DIR})
  kz_target(${name})
endfunction()

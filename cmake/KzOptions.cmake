# Warning and sanitizer settings shared by every target of the project.
add_library(kz_options INTERFACE)
target_compile_options(kz_options INTERFACE -Wall -Wextra)
if(KZ_WERROR)
  target_compile_options(kz_options INTERFACE -Werror)
endif()
if(KZ_SANITIZE)
  target_compile_options(kz_options INTERFACE -fsanitize=${KZ_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(kz_options INTERFACE -fsanitize=${KZ_SANITIZE})
endif()

# The fuzz build (scripts/fuzz): every target carries libFuzzer's coverage instrumentation, and
# tests/fuzz links the fuzz executables.
if(KZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KZ_FUZZ=ON needs clang (CXX=clang++ CC=clang)")
  endif()
  target_compile_options(kz_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# kz_add_library(name STATIC|SHARED sources...) with the project's options.
function(kz_target target)
  target_link_libraries(${target} PRIVATE kz_options)
endfunction()

# kz_core_module(gen1 kz_gen1): the deliverables GEN/kz16, GEN/kz32 and GEN/kz8, each a shared
# library that wraps one core instance of its depth (module.cpp of the generation) and exports
# only KZVD_PM_API and the loader hook.
function(kz_core_module gen corelib)
  foreach(depth 16 32 8)
    add_library(${gen}_kz${depth} SHARED module.cpp)
    target_compile_definitions(${gen}_kz${depth} PRIVATE KZ_DEPTH=${depth})
    target_link_libraries(${gen}_kz${depth} PRIVATE ${corelib})
    set_target_properties(${gen}_kz${depth} PROPERTIES
      OUTPUT_NAME kz${depth} PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
      LIBRARY_OUTPUT_DIRECTORY ${KZ_DELIVERY_DIR}/${gen})
    target_link_options(${gen}_kz${depth} PRIVATE -Wl,--exclude-libs,ALL)
    # Clang's sanitizer runtimes live in the executable that loads the library.
    if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KZ_SANITIZE OR KZ_FUZZ)))
      target_link_options(${gen}_kz${depth} PRIVATE -Wl,--no-undefined)
    endif()
    kz_target(${gen}_kz${depth})
  endforeach()
endfunction()

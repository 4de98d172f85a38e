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

# kz_add_library(name STATIC|SHARED sources...) with the project's options.
function(kz_target target)
  target_link_libraries(${target} PRIVATE kz_options)
endfunction()

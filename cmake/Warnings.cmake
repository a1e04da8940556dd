# One place for compiler flags shared by every target of the project.
add_library(wavelorn_flags INTERFACE)
target_compile_options(wavelorn_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(WAVELORN_WERROR)
  target_compile_options(wavelorn_flags INTERFACE -Werror)
endif()
target_compile_definitions(wavelorn_flags INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(WAVELORN_SANITIZE)
  target_compile_options(wavelorn_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(wavelorn_flags INTERFACE -fsanitize=address,undefined)
endif()

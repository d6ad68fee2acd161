# What this build is: the Windows cross builds (win64, win32) make the
# deliverables; the native build holds only code that needs no Windows header.
if(WIN32)
  set(PELLUCORE_WINDOWS ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PELLUCORE_BITS 64)
    set(PELLUCORE_SUFFIX 64)      # Pellucore64.dll, Trebanix64.dll
  else()
    set(PELLUCORE_BITS 32)
    set(PELLUCORE_SUFFIX "")      # Pellucore.dll
  endif()
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  # Each deliverable is one file: the C and C++ runtimes and winpthread go in.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_options(-Wall -Wextra)
else()
  set(PELLUCORE_WINDOWS OFF)
  add_compile_options(-Wall -Wextra)
  if(PELLUCORE_FUZZ)
    set(PELLUCORE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${PELLUCORE_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link -g)
    add_link_options(${PELLUCORE_SANITIZER_FLAGS})
  elseif(PELLUCORE_SANITIZE)
    set(PELLUCORE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${PELLUCORE_SANITIZER_FLAGS})
    add_link_options(${PELLUCORE_SANITIZER_FLAGS})
  endif()
endif()

# Sources include each other from the repository root ("component/...").
include_directories(${CMAKE_SOURCE_DIR})

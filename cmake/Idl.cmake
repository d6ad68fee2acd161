# IDL compiled with MinGW-w64's widl: C/C++ headers, interface identifiers
# and, on request, a type library for the resource compiler.
#
# pellucore_add_idl(<target> IDL <file.idl> [TYPELIB] [IMPORTS <dirs...>])
# Makes <target>, a static library holding the identifiers; linking it
# gives its users the generated header folder. IMPORTS adds folders of
# other IDL files named by `import`. With TYPELIB the compiled type library
# is <build folder>/<name>.tlb, and <target>_TLB names it in the parent scope.

if(PELLUCORE_WINDOWS)
  find_program(PELLUCORE_WIDL NAMES ${MINGW_TRIPLE}-widl REQUIRED)
  # The standard OLE type library that a type library imports. Wine ships
  # one for each Windows architecture; any of them describes IDispatch.
  find_file(PELLUCORE_STDOLE2_TLB stdole2.tlb
            PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
                  /usr/lib/wine/x86_64-windows
                  /usr/lib/i386-linux-gnu/wine/i386-windows
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()

function(pellucore_add_idl target)
  cmake_parse_arguments(I "TYPELIB" "IDL" "IMPORTS" ${ARGN})
  get_filename_component(idl ${I_IDL} ABSOLUTE)
  get_filename_component(name ${idl} NAME_WE)
  get_filename_component(idl_dir ${idl} DIRECTORY)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/idl)
  file(MAKE_DIRECTORY ${out})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch --win64)
  else()
    set(arch --win32)
  endif()
  set(includes -I ${idl_dir})
  foreach(dir ${I_IMPORTS})
    list(APPEND includes -I ${dir})
  endforeach()
  set(outputs ${out}/${name}.h ${out}/${name}_i.c)
  set(typelib_args)
  if(I_TYPELIB)
    if(NOT PELLUCORE_STDOLE2_TLB)
      message(FATAL_ERROR "stdole2.tlb not found: the type library imports it (install wine64)")
    endif()
    get_filename_component(stdole_dir ${PELLUCORE_STDOLE2_TLB} DIRECTORY)
    list(APPEND outputs ${out}/${name}.tlb)
    set(typelib_args -t -T ${out}/${name}.tlb -L ${stdole_dir})
    set(${target}_TLB ${out}/${name}.tlb PARENT_SCOPE)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${PELLUCORE_WIDL} ${arch} --nostdinc ${includes}
            -h -H ${out}/${name}.h -u -U ${out}/${name}_i.c ${typelib_args} ${idl}
    DEPENDS ${idl}
    IMPLICIT_DEPENDS C ${idl}
    COMMENT "widl ${name}.idl"
    VERBATIM)
  add_library(${target} STATIC ${out}/${name}_i.c ${out}/${name}.h)
  target_include_directories(${target} PUBLIC ${out} ${idl_dir} ${I_IMPORTS})
endfunction()

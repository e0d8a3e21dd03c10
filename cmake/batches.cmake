# Most objects spend their time instantiating the same Asio coroutine and JSON
# templates; compiling a target's sources in batches does that once per batch.
# Each batch is a file in the build tree that includes its sources by a path
# relative to itself, so that the compiler cache serves every checkout alike
# (CMake's own unity files name the sources by absolute paths).
option(TAVRIN_UNITY "Compile the sources in batches" ON)
set(TAVRIN_BATCH_SIZE 16 CACHE STRING "Sources per batch")
if(TAVRIN_UNITY)
  # A batch includes its sources, so GCC takes their anonymous-namespace types
  # for ones declared in a header. (clang has no such warning, nor the option.)
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# Writes the batch files of `target` and compiles those instead of its .cpp
# sources. A source marked SKIP_UNITY_BUILD_INCLUSION compiles alone.
function(tavrin_compile_in_batches target)
  if(NOT TAVRIN_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/batches/${target})
  set(batched "")
  set(batch "")
  set(batches "")
  set(count 0)
  list(APPEND sources "")  # flushes the last batch
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT alone)
        file(RELATIVE_PATH path ${folder} ${source})
        string(APPEND batch "#include \"${path}\"\n")
        list(APPEND batched ${source})
        math(EXPR count "${count} + 1")
      endif()
    endif()
    if(batch AND (source STREQUAL "" OR count EQUAL TAVRIN_BATCH_SIZE))
      list(LENGTH batches index)
      set(file ${folder}/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${batch}" @ONLY)
      list(APPEND batches ${file})
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(batched)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
  endif()
endfunction()

# Builds the seeds of the format target into OUT from the sample sources of
# the format tests in TESTS: the ELF sample program (gcc: PIE, non-PIE,
# 32-bit, shared object, relocatable object), the PE sample (mingw-w64: 32-
# and 64-bit programs and DLLs) and the DOS program (nasm). The ELF sample and
# the DOS program are raw string literals in the tests; they are taken from
# there so that the seeds follow the tests. A missing tool skips its seeds.
# Everything is stripped: the fuzzer mutates fewer bytes that mean nothing.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${OUT})
set(work ${OUT}/.sources)
file(MAKE_DIRECTORY ${work})

# The text of the raw string literal `name = R"(...)"` in file.
function(raw_literal file name out)
  file(READ ${file} text)
  string(FIND "${text}" "${name} = R\"(" begin)
  if(begin LESS 0)
    message(FATAL_ERROR "no literal ${name} in ${file}")
  endif()
  string(LENGTH "${name} = R\"(" skip)
  math(EXPR begin "${begin} + ${skip}")
  string(SUBSTRING "${text}" ${begin} -1 rest)
  string(FIND "${rest}" ")\";" end)
  string(SUBSTRING "${rest}" 0 ${end} literal)
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

function(build_seed tool)
  find_program(path_of_${tool} ${tool})
  set(found ${path_of_${tool}})
  if(NOT found)
    message(STATUS "format seeds: ${tool} not found, its seeds are skipped")
    return()
  endif()
  execute_process(COMMAND ${found} ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE words OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(STATUS "format seeds: ${tool} ${ARGN} failed: ${words}")
  endif()
endfunction()

raw_literal(${TESTS}/elf_test_support.h kElfSample elf_source)
file(WRITE ${work}/sample.c "${elf_source}")
build_seed(gcc -O0 -s -o ${OUT}/elf64-pie ${work}/sample.c)
build_seed(gcc -O0 -s -no-pie -o ${OUT}/elf64-exec ${work}/sample.c)
build_seed(gcc -O0 -s -shared -fPIC -o ${OUT}/elf64-shared.so ${work}/sample.c)
build_seed(gcc -O0 -m32 -s -o ${OUT}/elf32-pie ${work}/sample.c)
build_seed(gcc -O0 -c -o ${OUT}/elf64.o ${work}/sample.c)

# The programs import from two made-up DLLs, one by ordinal and one
# delay-loaded, through import libraries made from the tests' .def files.
foreach(prefix i686-w64-mingw32- x86_64-w64-mingw32-)
  build_seed(${prefix}dlltool -d ${TESTS}/pe_ordinal.def -l ${work}/${prefix}ordinal.a)
  build_seed(${prefix}dlltool -d ${TESTS}/pe_delay.def -y ${work}/${prefix}delay.a)
  build_seed(${prefix}gcc -O1 -s -o ${OUT}/${prefix}sample.exe ${TESTS}/pe_sample.c ${work}/${prefix}ordinal.a
             ${work}/${prefix}delay.a)
  build_seed(${prefix}gcc -O1 -s -shared -DKV_SAMPLE_DLL -o ${OUT}/${prefix}sample.dll ${TESTS}/pe_sample.c)
endforeach()

raw_literal(${TESTS}/mz_parser_test.cpp kDosProgram dos_source)
file(WRITE ${work}/dos.asm "${dos_source}")
build_seed(nasm -f bin -o ${OUT}/dos.exe ${work}/dos.asm)

file(REMOVE_RECURSE ${work})

# Makes one interface catalogue from its .ts file. lrelease exits 0 even when
# it could not write its output (on a full disk it leaves an empty file), and
# the build never makes a catalogue again while its .ts is unchanged, so a
# broken one would ship in every later build and the program would quietly
# fall back to the user's next language. So lrelease writes beside the
# catalogue, the result is read as QTranslator reads it, and only a whole
# catalogue is moved into place.
#   cmake -DLRELEASE=<lrelease> -DSOURCE=<.ts> -DCATALOGUE=<.qm> -P BuildCatalogue.cmake
cmake_minimum_required(VERSION 3.25)
foreach(input LRELEASE SOURCE CATALOGUE)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "BuildCatalogue.cmake needs -D${input}=...")
    endif()
endforeach()

set(partial "${CATALOGUE}.partial")
file(REMOVE "${partial}")

macro(refuse why)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "${CATALOGUE}: ${why}; the catalogue is left as it was")
endmacro()

execute_process(COMMAND "${LRELEASE}" -silent "${SOURCE}" -qm "${partial}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    refuse("lrelease failed (${status})")
endif()
if(NOT EXISTS "${partial}")
    refuse("lrelease wrote nothing")
endif()

# A catalogue is a 16-byte magic number and then blocks, each a tag byte, a
# big-endian 32-bit length and that many bytes, up to the end of the file.
file(SIZE "${partial}" size)
file(READ "${partial}" bytes HEX)
string(SUBSTRING "${bytes}" 0 32 magic)
if(size LESS 16 OR NOT magic STREQUAL "3cb86418caef9c95cd211cbf60a1bddd")
    refuse("lrelease wrote ${size} bytes that are no catalogue (is the disk full?)")
endif()
set(offset 16)
while(offset LESS size)
    math(EXPR left "${size} - ${offset}")
    if(left LESS 5)
        refuse("cut short in a block header at byte ${offset} of ${size}")
    endif()
    math(EXPR at "(${offset} + 1) * 2")
    string(SUBSTRING "${bytes}" ${at} 8 length)
    math(EXPR offset "${offset} + 5 + 0x${length}")
endwhile()
if(NOT offset EQUAL size)
    refuse("cut short: its last block ends at byte ${offset} of ${size}")
endif()

file(RENAME "${partial}" "${CATALOGUE}")

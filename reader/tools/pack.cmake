# Builds Fobrent.jar from scratch: stubs, phone classes shrunk by ProGuard, icon, jar.
# Run with -D ECJ= JAVA= PROGUARD= SRC= WORK= OUT= VERSION=
file(REMOVE_RECURSE "${WORK}/stubs" "${WORK}/classes" "${WORK}/pack")
file(MAKE_DIRECTORY "${WORK}/stubs" "${WORK}/classes" "${WORK}/pack/META-INF")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

file(GLOB_RECURSE stubs "${SRC}/stubs/*.java")
list(SORT stubs)
# The stubs are the whole boot class path: an empty one to start with.
run(${ECJ} -source 1.3 -target 1.3 -nowarn
    -bootclasspath "${WORK}/stubs" -d "${WORK}/stubs" ${stubs})

file(GLOB sources "${SRC}/src/*.java")
list(SORT sources)
run(${ECJ} -source 1.3 -target cldc1.1 -encoding UTF-8 -g:none -nowarn
    -bootclasspath "${WORK}/stubs" -d "${WORK}/classes" ${sources})

# Shrunk, optimised and renamed against the stubs; -microedition preverifies
# again for CLDC (45.3 with StackMap). Only the MIDlet keeps its name. A method
# called once stays a method: inlined, its locals would swell every StackMap
# frame of the caller.
run(${PROGUARD} -injars "${WORK}/classes" -outjars "${WORK}/pack" -libraryjars "${WORK}/stubs"
    -microedition -keep "public class Fobrent" -overloadaggressively -repackageclasses ""
    -allowaccessmodification -dontusemixedcaseclassnames -optimizationpasses 3
    -optimizations "!method/inlining/unique"
    -printmapping "${WORK}/mapping.txt" -dontnote)

run(${JAVA} "${SRC}/tools/MakeIcon.java" "${WORK}/pack/Fobrent.png")
set(FOBRENT_VERSION "${VERSION}")
configure_file("${SRC}/MANIFEST.MF.in" "${WORK}/pack/META-INF/MANIFEST.MF" @ONLY)

file(GLOB classes RELATIVE "${WORK}/pack" "${WORK}/pack/*.class")
list(SORT classes)
file(REMOVE "${OUT}")
# Zip.java packs tighter than the jar tool; DOS times in a zip are local: the zone is pinned.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${JAVA} "${SRC}/tools/Zip.java" "${OUT}" "${WORK}/pack"
                        META-INF/MANIFEST.MF ${classes} Fobrent.png
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip failed (${rc})")
endif()

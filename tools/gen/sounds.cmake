# The game's sounds, synthesised at build time into the build's content folder (never stored in
# the repository). Included by tools/CMakeLists.txt.

# Every sound the generator makes, as resource paths. sfxgen refuses a list that differs from its
# own catalogue, so adding a sound means adding it in both places.
set(JIB_SOUNDS
  Audio/Crane/SlewMotor
  Audio/Crane/TrolleyMotor
  Audio/Crane/HoistMotor
  Audio/BarrelCrashSounds/BarrelCrash1
  Audio/BarrelCrashSounds/BarrelCrash2
  Audio/BarrelCrashSounds/BarrelCrash3
  Audio/BarrelCrashSounds/BarrelCrash4
  Audio/BuildingCrashSounds/BuildingCrash1
  Audio/BuildingCrashSounds/BuildingCrash2
  Audio/BuildingCrashSounds/BuildingCrash3
  Audio/BuildingCrashSounds/BuildingCrash4
  Audio/FillChime
  Audio/UI/Click
)

# A build-machine tool: it runs during the build, so it is compiled for the machine doing the
# build and never linked into the game.
add_executable(jib_sfxgen ${CMAKE_CURRENT_LIST_DIR}/sfxgen.cpp)
target_include_directories(jib_sfxgen PRIVATE ${PROJECT_SOURCE_DIR})
jib_strict(jib_sfxgen)

jib_generate_content(jib_sounds TOOL jib_sfxgen EXTENSION wav
  COMMENT "Synthesising sounds into ${JIB_CONTENT_DIR}/Audio" RESOURCES ${JIB_SOUNDS})

# The audio tests read the sounds where this build writes them, and regenerate them into a
# temporary folder to check they come out the same (wired once tests/ has been read).
function(jib_wire_sounds)
  if(TARGET test_audio)
    target_compile_definitions(test_audio PRIVATE JIB_SFXGEN_EXE="$<TARGET_FILE:jib_sfxgen>"
      JIB_TEST_CONTENT_DIR="${JIB_CONTENT_DIR}")
    add_dependencies(test_audio jib_sfxgen)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jib_wire_sounds)

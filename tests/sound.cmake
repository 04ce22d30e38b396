# Sound: the WAV reader, the mixer, the sound calls, the MIDI reader, sequencer and player, the device.
orbvault_test(sound_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundWavTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundMixerTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SoundApiTest.cpp
  LIBS ov_sound)
orbvault_test(music_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/MusicSequenceTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MusicPlayerTest.cpp
  LIBS ov_sound)
orbvault_test(sound_device_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundDeviceTest.cpp
  LIBS ov_sound)
orbvault_test(sound_quiet_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundQuietTest.cpp
  LIBS ov_sound)
orbvault_test(sound_one_device_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundOneDeviceTest.cpp
  LIBS ov_sound)

# The platform layer's sources (Platform/CMakeLists.txt says which library holds which part;
# tests/fuzz takes parts of them).
tes_source_parts(platform FOLDER Platform
  PART paths CaselessPath.cpp SafePath.cpp DirListing.cpp
  PART zip ZipMethods.cpp ZipUnshrink.cpp ZipUnreduce.cpp ZipExplode.cpp
  PART jpeg JpegDecoder.cpp
  PART sound_files SoundDecoder.cpp SoundEncoder.cpp
  PART sound_stream SoundStream.cpp
  PART script LuaAdapter.cpp LuaLibraries.cpp
  PART system Clock.cpp ExtensionToken.cpp
  PART program_state SdlWindow.cpp DisplayConnection.cpp Keyboard.cpp SdlDirectInput.cpp SdlDisplay.cpp SoundKit.cpp
  PART render_state Wgl.cpp NvLayer.cpp RegistryStore.cpp)

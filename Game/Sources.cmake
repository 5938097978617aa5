# The game module's sources (Game/CMakeLists.txt; tests/fuzz takes the demo file reader).
tes_source_parts(game FOLDER Game/source
  PART demo_file DemoFile.cpp PackedPlayerState.cpp
  PART play Demo.cpp EntityClass.cpp Game.cpp GameCommands.cpp GameMap.cpp GameServices.cpp)

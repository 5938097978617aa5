# The engine's sources (Engine/CMakeLists.txt; tests/fuzz takes parts of them). The zero fill
# belongs to the resource slots, the library under the engine and the animated models.
tes_source_parts(engine FOLDER Engine/source
  PART slots MemZero.cpp
  PART images TgaImage.cpp WalImage.cpp JpegImage.cpp
  PART materials ShaderParser.cpp ShaderScriptLoader.cpp GLConstTable.cpp Shader.cpp Layer.cpp
    Tex.cpp
  PART map BSPLoad.cpp BSPColdet.cpp BSPFile.cpp BezierPatch.cpp FaceBatches.cpp LODGroup.cpp
    LODGroupList.cpp SkyBox.cpp Entities.cpp
  PART world BSPVis.cpp CoronaList.cpp Engine.cpp Frustum.cpp Object.cpp Overlay.cpp
    ViewStack.cpp)

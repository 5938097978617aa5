# The animated models' sources (Animation/CMakeLists.txt; tests/fuzz takes the file readers).
tes_source_parts(animation FOLDER Animation/source
  PART files AnimFile.cpp BoneKeyNode.cpp BoneNameList.cpp ChunkFile.cpp MeshFile.cpp
    MeshInstance.cpp Pose.cpp Skeleton.cpp
  PART models Model.cpp ModelMng.cpp ModelScript.cpp)

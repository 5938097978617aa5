# The foundation's sources (Common/CMakeLists.txt; tests/fuzz takes parts of them).
tes_source_parts(common FOLDER Common
  PART bytes ByteReader.cpp
  PART math Box3.cpp Interval.cpp MathUtil.cpp Matrix33.cpp Matrix44.cpp Plane.cpp Quat.cpp
    Rect2.cpp Vec2.cpp Vec3.cpp ViewSetup.cpp
  PART text StrUtil.cpp Tokenizer.cpp Variable.cpp
  PART libraries Dll.cpp)

# The kernel's sources (Kernel/CMakeLists.txt; tests/fuzz takes the pack reader).
tes_source_parts(kernel FOLDER Kernel/source
  PART pack Pack.cpp
  PART modules CmdSystem.cpp FileSearch.cpp Kernel.cpp LuaVM.cpp OutputDev.cpp PackIndex.cpp
    TextInput.cpp VarSystem.cpp Win32FileSystem.cpp Win32Input.cpp Win32OutputWin.cpp
    Win32Timer.cpp)

#pragma once

#include "Engine/include/ResourceMng.h"

class MeshFile;

// The loaded meshes, one per file name, counted by the mesh instances that use them.
using MeshMng = ResourceMng<MeshFile>;

#pragma once

#include "Engine/include/ResourceMng.h"

class AnimFile;

// The loaded animations, one per file name, counted by the skeletons that play them.
using AnimMng = ResourceMng<AnimFile>;

#pragma once

#include "Common/ModuleImport.h"

// The services of the program that loaded the library, copied at CreateClient. All of the
// library's code reaches the program through this copy.
extern ModuleImport clientImport;

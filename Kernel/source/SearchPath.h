#pragma once

// One search directory: an absolute directory path ending in a separator.
struct SearchPath {
  char path[1024];
  SearchPath* next;  // searched after this one
};

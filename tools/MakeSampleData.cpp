// Writes the sample data into the folder given, which the program then runs in.
#include <cstdio>

#include "tools/SampleData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  if (!SampleData(argv[1]).Write()) return 1;
  printf("--- sample data written to %s\n", argv[1]);
  return 0;
}

/* The shared library's probe, called from C through the installed package. */
#include <stdio.h>

#include "dll.h"

int main(void) {
  const int probe = Test();
  printf("Test = %d\n", probe);
  return probe == 33 ? 0 : 1;
}

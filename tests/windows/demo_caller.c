/* A 32-bit Windows caller of the demonstration library as a Windows program uses it: loads
 * Pelorix.dll with LoadLibrary, looks up both names of both exports, calls them with the
 * standard-call convention and lets PelorixCal print its report to standard output.
 * Exit status 0 when every name resolves, both names of a function lead to one address, Test
 * returns 33 and PelorixCal returns 1; the faults are named on standard error. */
#include <stdio.h>
#include <windows.h>

typedef int(__stdcall* Export)(void);

static Export find(HMODULE library, const char* name, int* faults) {
  Export f = (Export)(void*)GetProcAddress(library, name);
  if (f == NULL) {
    fprintf(stderr, "demo_caller: %s is not exported\n", name);
    ++*faults;
  }
  return f;
}

int main(void) {
  int faults = 0;
  HMODULE library = LoadLibraryA("Pelorix.dll");
  if (library == NULL) {
    fprintf(stderr, "demo_caller: Pelorix.dll cannot be loaded (error %lu)\n", GetLastError());
    return 2;
  }
  Export test = find(library, "Test", &faults);
  Export testDecorated = find(library, "Test@0", &faults);
  Export cal = find(library, "PelorixCal", &faults);
  Export calDecorated = find(library, "PelorixCal@0", &faults);
  if (faults != 0) return 1;
  if (test != testDecorated || cal != calDecorated) {
    fprintf(stderr, "demo_caller: the two names of an export lead to different addresses\n");
    ++faults;
  }
  if (test() != 33 || testDecorated() != 33) {
    fprintf(stderr, "demo_caller: Test does not return 33\n");
    ++faults;
  }
  const int result = calDecorated();
  fflush(stdout);
  if (result != 1) {
    fprintf(stderr, "demo_caller: PelorixCal returned %d, not 1\n", result);
    ++faults;
  }
  FreeLibrary(library);
  return faults == 0 ? 0 : 1;
}

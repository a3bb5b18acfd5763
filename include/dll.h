#ifndef PELORIX_DLL_H
#define PELORIX_DLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(PELORIX_BUILDING_LIBRARY)
#    define DLLIMPORT __declspec(dllexport)
#  else
#    define DLLIMPORT __declspec(dllimport)
#  endif
#elif defined(PELORIX_BUILDING_LIBRARY)
#  define DLLIMPORT __attribute__((visibility("default")))
#else
#  define DLLIMPORT
#endif

#if defined(_WIN32) && !defined(_WIN64)
#  define PELORIX_STDCALL __stdcall
#else
#  define PELORIX_STDCALL
#endif

/// Runs the orifice calculation of the built-in sample and prints the report (GBK) to
/// standard output; returns 1.
DLLIMPORT int PELORIX_STDCALL PelorixCal(void);
/// Probe; returns 33.
DLLIMPORT int PELORIX_STDCALL Test(void);

/*
 * Entry of the dynamic library. The library defines the few types of the entry's signature
 * itself; a Windows program that uses the library takes them from its platform headers and
 * does not see this block.
 */
#if !defined(_WIN32) || defined(PELORIX_DLL_ENTRY)
#  if !defined(_WIN32)
typedef uint32_t DWORD;
#  else
typedef unsigned long DWORD;
#  endif
typedef int BOOL;
typedef void* HINSTANCE;
typedef void* LPVOID;
#  ifndef TRUE
#    define TRUE 1
#  endif
#  ifndef FALSE
#    define FALSE 0
#  endif
#  ifndef DLL_PROCESS_DETACH
#    define DLL_PROCESS_DETACH 0
#  endif
#  ifndef DLL_PROCESS_ATTACH
#    define DLL_PROCESS_ATTACH 1
#  endif
#  ifndef DLL_THREAD_ATTACH
#    define DLL_THREAD_ATTACH 2
#  endif
#  ifndef DLL_THREAD_DETACH
#    define DLL_THREAD_DETACH 3
#  endif

/// Dynamic-library entry: does nothing and returns TRUE for every reason.
BOOL PELORIX_STDCALL DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);
#endif

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_DLL_H */

#ifndef PELORIX_DLL_H
#define PELORIX_DLL_H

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

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_DLL_H */

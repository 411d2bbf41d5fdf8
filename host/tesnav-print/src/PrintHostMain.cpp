// tesnav-print: plays the print system for one job (see PrintHost.h).
#include "PrintHost.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The job's few worker threads (the pictures' body checks) take from the
  // one heap: an arena of their own each would keep what they freed, and
  // the job's peak memory with it.
  mallopt(M_ARENA_MAX, 1);
#endif
  return runPrintHost(argc, argv);
}

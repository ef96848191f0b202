/* A parser library that brings the program down where no fault guard is: a
   thread it starts while it is loaded writes through a null pointer. */
#include <pthread.h>
#include <stdint.h>
#include <unistd.h>

static void* CrashLater(void* unused) {
  (void)unused;
  usleep(300 * 1000);
  *(volatile int*)(uintptr_t)0 = 1;
  return 0;
}

int32_t ApiVersionUsed(void) {
  static int started;
  if (!started) {
    pthread_t thread;
    started = 1;
    pthread_create(&thread, 0, CrashLater, 0);
    pthread_detach(thread);
  }
  return 2506;
}

uint8_t IKnowThisFile(void* probe) {
  (void)probe;
  return 0;
}

uint8_t ParseFile(void* parse) {
  (void)parse;
  return 0;
}

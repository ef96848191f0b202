/* A small Windows program for the PE parser tests, built as an executable and
 * as a DLL (KV_SAMPLE_DLL) for i386 and AMD64: two exported functions and an
 * exported variable, calls into KERNEL32 through the import address table
 * (the Windows headers declare the functions as imports), an import by
 * ordinal and a delay-load import in the executables, msvcrt functions
 * reached through the import library's jump thunks, and a TLS callback in the
 * callback list of the C runtime's TLS directory. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static volatile LONG tls_calls;

static void NTAPI sample_tls_callback(PVOID module, DWORD reason, PVOID reserved) {
  (void)module;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) InterlockedIncrement(&tls_calls);
}

/* The C runtime's TLS directory lists the pointers between .CRT$XLA and
 * .CRT$XLZ as its callbacks. */
__attribute__((used, section(".CRT$XLB"))) PIMAGE_TLS_CALLBACK sample_tls_entry = sample_tls_callback;

__declspec(dllexport) int korvane_sample_add(int a, int b) { return a + b + (int)tls_calls; }

__declspec(dllexport) int korvane_sample_data = 42;

__declspec(dllexport) unsigned korvane_sample_ticks(const char* text) {
  return GetTickCount() + (unsigned)strlen(text);
}

/* Code that a linear decode misreads: a stray call opcode ends the piece of
 * .text just before the function that follows it (the linker orders the
 * .text$ pieces by name), so the function's start is known only from the
 * function table of PE32+ images. Nothing calls the function. */
__asm__(".section .text$kv_a,\"x\"\n\t.p2align 4\n\t.fill 15,1,0x90\n\t.byte 0xE8\n\t.text\n");

__attribute__((section(".text$kv_b"), aligned(16), noinline)) int korvane_sample_after_stray(int value) {
  return value * 3 + (int)tls_calls;
}

#ifdef KV_SAMPLE_DLL
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
#else
/* Imported by ordinal only (pe_ordinal.def gives the import library) and
 * through a delay-load import (pe_delay.def). */
__declspec(dllimport) int korvane_by_ordinal(int value);
__declspec(dllimport) int korvane_delayed(int value);

int main(int argc, char** argv) {
  (void)argv;
  printf("%u\n", korvane_sample_ticks("sample") + (unsigned)korvane_sample_add(argc, 2) +
                     (unsigned)korvane_by_ordinal(argc) + (unsigned)korvane_delayed(argc));
  ExitProcess(0);
}
#endif

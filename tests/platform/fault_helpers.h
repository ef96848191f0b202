// Functions that fault on purpose, for the fault guard and crash report tests.
// They are compiled without sanitizer checks so that the real processor fault
// happens (a sanitizer would otherwise report the bad access first).
#pragma once

#include <cstdint>

namespace kv::test {

int ReadThroughNull();
bool IsInsideReadThroughNull(std::uintptr_t address);
int DivideByZero(int numerator);
void ExecuteUd2();
void WriteByte(char* target, char value);
int RecurseForever(int depth);

}  // namespace kv::test

#pragma once
// Heap allocations made so far by this test binary, through a replaced global operator new,
// so tests can show that hot-path code allocates nothing.

namespace motorua::test {
long allocationCount();
}  // namespace motorua::test

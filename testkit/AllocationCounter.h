#pragma once
// Heap allocations made so far by this binary, through a replaced global operator new, so tests
// can show and benchmarks report that hot-path code allocates nothing. Linking the kit replaces
// the allocator only in binaries that call allocationCount().

namespace motorua::test {
long allocationCount();
}  // namespace motorua::test

#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Whether the processor has AVX2: the searches built for it with
// __attribute__((target("avx2"))) run only where it is there.
inline const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

#pragma once

// The instruction sets Highway compiles the core's kernels and the view's
// reader count for, each paired with FUNCTION's copy for it (its
// HWY_CHOOSE_ macro gives nullptr where that set was not compiled), as the
// entries of a table: for the HWY_ONCE part of a file that foreach_target.h
// compiles once a set. One list, so that the reader count offers every
// level the kernels do. Highway's one-lane fallbacks (SCALAR, EMU128), which
// it compiles wherever the baseline has no vectors, are left out: the plain
// byte loops measured faster.
// clang-format off
#define MASSAGE_COMPILED_TARGETS(FUNCTION)                                                                             \
    { HWY_AVX3_DL, HWY_CHOOSE_AVX3_DL(FUNCTION) },                                                                     \
    { HWY_AVX3, HWY_CHOOSE_AVX3(FUNCTION) },                                                                           \
    { HWY_AVX2, HWY_CHOOSE_AVX2(FUNCTION) },                                                                           \
    { HWY_SSE4, HWY_CHOOSE_SSE4(FUNCTION) },                                                                           \
    { HWY_SSSE3, HWY_CHOOSE_SSSE3(FUNCTION) },                                                                         \
    { HWY_SVE2_128, HWY_CHOOSE_SVE2_128(FUNCTION) },                                                                   \
    { HWY_SVE_256, HWY_CHOOSE_SVE_256(FUNCTION) },                                                                     \
    { HWY_SVE2, HWY_CHOOSE_SVE2(FUNCTION) },                                                                           \
    { HWY_SVE, HWY_CHOOSE_SVE(FUNCTION) },                                                                             \
    { HWY_NEON, HWY_CHOOSE_NEON(FUNCTION) },                                                                           \
    { HWY_RVV, HWY_CHOOSE_RVV(FUNCTION) },                                                                             \
    { HWY_WASM_EMU256, HWY_CHOOSE_WASM_EMU256(FUNCTION) },                                                             \
    { HWY_WASM, HWY_CHOOSE_WASM(FUNCTION) }
// clang-format on

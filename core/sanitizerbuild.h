#pragma once

// KORVANE_ASAN is 1 where this file is compiled with AddressSanitizer: GCC defines
// __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
#endif
#endif
#ifndef KORVANE_ASAN
#define KORVANE_ASAN 0
#endif

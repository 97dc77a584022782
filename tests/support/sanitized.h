// PELLUCOR_SANITIZED is defined in an AddressSanitizer build, under g++ and clang alike, for tests whose
// memory figures the sanitizer's own allocator would distort.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PELLUCOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLUCOR_SANITIZED 1
#endif
#endif

#pragma once

// KESTRIX_ADDRESS_SANITIZER: built with the address sanitizer, whose shadow
// memory and allocator do not live under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIX_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIX_ADDRESS_SANITIZER
#endif
#endif

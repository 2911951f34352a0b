#pragma once
// What the address sanitizer must be told when the program manages stacks itself. Every
// function here does nothing in a build without the sanitizer.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SCRYVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRYVA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(SCRYVA_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace scryva::platform {

inline constexpr bool kAddressSanitizer =
#if defined(SCRYVA_ADDRESS_SANITIZER)
    true;
#else
    false;
#endif

// Marks memory as addressable again.
inline void UnpoisonMemory([[maybe_unused]] void* memory, [[maybe_unused]] size_t size) {
#if defined(SCRYVA_ADDRESS_SANITIZER)
  __asan_unpoison_memory_region(memory, size);
#endif
}

// Announces a switch to the stack [low, low + size). `fake_stack_save` receives the state of
// the stack being left; null when that stack will never run again.
inline void StartStackSwitch([[maybe_unused]] void** fake_stack_save,
                             [[maybe_unused]] const void* low, [[maybe_unused]] size_t size) {
#if defined(SCRYVA_ADDRESS_SANITIZER)
  __sanitizer_start_switch_fiber(fake_stack_save, low, size);
#endif
}

// Completes a switch on the stack that was switched to; reports the bounds of the stack that
// was left.
inline void FinishStackSwitch([[maybe_unused]] void* fake_stack_save,
                              [[maybe_unused]] const void** old_low,
                              [[maybe_unused]] size_t* old_size) {
#if defined(SCRYVA_ADDRESS_SANITIZER)
  __sanitizer_finish_switch_fiber(fake_stack_save, old_low, old_size);
#endif
}

}  // namespace scryva::platform

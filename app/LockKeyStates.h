#pragma once

// Whether the keyboard's Caps Lock, Num Lock and Scroll Lock are on.
struct LockKeyStates {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;

    bool operator==(const LockKeyStates&) const = default;

    // The keyboard's indicators, read from the X server the program's windows
    // are on; all off where there is none (another windowing system, offscreen).
    static LockKeyStates Read();
};

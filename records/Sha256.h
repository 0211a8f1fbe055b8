#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// SHA-256 of a run of bytes, in plain code that needs nothing but the
// memory it is given: journal records are checked with it, also on the way
// out of exit(), when the libraries may already be gone.
std::array<uint8_t, 32> Sha256(const void* pData, size_t nBytes);
// The same in lowercase hexadecimal, with its terminating zero: plain code too.
void Sha256Hex(const void* pData, size_t nBytes, char (&szHex)[65]);

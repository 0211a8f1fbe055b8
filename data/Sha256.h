#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct SHA256state_st;

// SHA-256 through libcrypto's block functions, which use the processor's
// hash instructions where it has them. They need no provider and allocate
// nothing, so journal records are still hashed on the way out of exit(),
// after libcrypto's own clean-up has run.
class Sha256
{
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    ~Sha256();
    void Add(const void* pData, size_t nBytes);
    Digest Result();

    static Digest Of(const void* pData, size_t nBytes);
    // In lowercase hexadecimal, with its terminating zero.
    static void HexOf(const void* pData, size_t nBytes, char (&szHex)[65]);

private:
    std::unique_ptr<SHA256state_st> m_pContext;
};

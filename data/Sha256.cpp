/*
 * Hashes bytes with SHA-256, either piece by piece through one kept context, with Add called as
 * often as needed and Result once at the end, or in a single call over a context on the stack.
 */
#include "data/Sha256.h"

// The block functions are the 1.1.1 interface, kept in 3.x.
#define OPENSSL_API_COMPAT 10101
#include <openssl/sha.h>

Sha256::Sha256()
    : m_pContext(std::make_unique<SHA256_CTX>())
{
    SHA256_Init(m_pContext.get());
}

Sha256::~Sha256() = default;

void Sha256::Add(const void* pData, size_t nBytes)
{
    SHA256_Update(m_pContext.get(), pData, nBytes);
}

Sha256::Digest Sha256::Result()
{
    Digest digest{};
    // This puts the padding and length into the context, so nothing can be added afterwards; the
    // class has no way to start the context again.
    SHA256_Final(digest.data(), m_pContext.get());
    return digest;
}

Sha256::Digest Sha256::Of(const void* pData, size_t nBytes)
{
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, pData, nBytes);
    Digest digest{};
    SHA256_Final(digest.data(), &context);
    return digest;
}

void Sha256::HexOf(const void* pData, size_t nBytes, char (&szHex)[65])
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const Digest digest = Of(pData, nBytes);
    for (size_t i = 0; i < digest.size(); ++i) {
        // High half first: the byte 0x3A gives '3' and then 'a', so 32 bytes fill places 0 to 63.
        szHex[2 * i] = kDigits[digest[i] >> 4];
        szHex[2 * i + 1] = kDigits[digest[i] & 0xf];
    }
    szHex[64] = '\0';
}

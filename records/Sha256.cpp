/*
 * Hashes a buffer in one call, with no state kept between calls. Sha256 feeds the whole 64-byte
 * blocks straight from the caller's memory to Compress, then builds the padded end in a local
 * buffer and feeds that too. Compress folds each block into the eight state words, so blocks must
 * go in order. Sha256Hex only spells out the digest that Sha256 returns.
 */
#include "records/Sha256.h"

#include <cstring>

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t Rotate(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void Compress(uint32_t* pState, const uint8_t* pBlock)
{
    uint32_t w[64];
    // Words are read big-endian byte by byte, so the host's byte order and the block's alignment
    // don't matter.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(pBlock[4 * i]) << 24 | uint32_t(pBlock[4 * i + 1]) << 16 | uint32_t(pBlock[4 * i + 2]) << 8
               | pBlock[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = pState[0], b = pState[1], c = pState[2], d = pState[3];
    uint32_t e = pState[4], f = pState[5], g = pState[6], h = pState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the old state, not put in its place; sums wrap modulo 2^32.
    const uint32_t add[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i)
        pState[i] += add[i];
}

} // namespace

std::array<uint8_t, 32> Sha256(const void* pData, size_t nBytes)
{
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    size_t nDone = 0;
    // nDone never exceeds nBytes, so the unsigned subtraction cannot wrap.
    for (; nBytes - nDone >= 64; nDone += 64)
        Compress(state, pBytes + nDone);
    // The tail, a one bit, zeros and the length in bits fill one or two last blocks.
    uint8_t tail[128] = {};
    const size_t nTail = nBytes - nDone;
    // Skipped for an empty tail, as pData may then be null, which memcpy must not be given.
    if (nTail > 0)
        std::memcpy(tail, pBytes + nDone, nTail);
    tail[nTail] = 0x80;
    // The 0x80 byte and the 8-byte length need 9 bytes: a tail of 55 just fills one block, 56
    // takes a second.
    const size_t nTailBlocks = nTail < 56 ? 1 : 2;
    const uint64_t nBits = uint64_t(nBytes) * 8;
    // The length goes big-endian into the last 8 bytes: 3 bytes of input are 24 bits, so tail[63]
    // is 24.
    for (int i = 0; i < 8; ++i)
        tail[nTailBlocks * 64 - 1 - i] = uint8_t(nBits >> (8 * i));
    for (size_t i = 0; i < nTailBlocks; ++i)
        Compress(state, tail + 64 * i);
    std::array<uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[size_t(4 * i + j)] = uint8_t(state[i] >> (24 - 8 * j));
    }
    return digest;
}

void Sha256Hex(const void* pData, size_t nBytes, char (&szHex)[65])
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::array<uint8_t, 32> digest = Sha256(pData, nBytes);
    // High nibble first: 0xa5 becomes "a5".
    for (size_t i = 0; i < digest.size(); ++i) {
        szHex[2 * i] = kDigits[digest[i] >> 4];
        szHex[2 * i + 1] = kDigits[digest[i] & 0xf];
    }
    szHex[64] = '\0';
}

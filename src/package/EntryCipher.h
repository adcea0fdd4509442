#pragma once
// The envelope of enciphered package entries (storage methods 2 and 3):
//   salt (8 random bytes) | initialisation vector (8 random bytes) | ciphertext (as long as the plaintext)
// Key = SHA-256(salt || password bytes in the code page), all 32 bytes used as the Blowfish key.
// Blowfish runs in CBC mode; a last partial block of r bytes is XORed with the first r bytes
// of Blowfish-encrypt(chaining value), so nothing is padded.
#include "package/PackageError.h"

#include <QIODevice>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace talvora {
class TLxVP;
}

namespace talvora::package {

inline constexpr int kCipherChunk = 8192;

// Blowfish-CBC with the residual block, on whole buffers or in chunks whose sizes are
// multiples of 8 (only the last may end in a partial block).
class BlowfishCbc {
public:
    BlowfishCbc(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t iv[8]);
    ~BlowfishCbc(); // wipes the key schedule and the chaining value
    BlowfishCbc(const BlowfishCbc&) = delete;
    BlowfishCbc& operator=(const BlowfishCbc&) = delete;

    // In place. `length` must be a multiple of 8 except for the last call.
    void encrypt(std::uint8_t* data, std::size_t length);
    void decrypt(std::uint8_t* data, std::size_t length);

private:
    void xorResidual(std::uint8_t* data, std::size_t length, const std::uint8_t chain[8]);

    struct Impl;
    Impl* m_impl;
};

// SHA-256(salt || password bytes): the 32-byte Blowfish key.
void deriveKey(const std::uint8_t salt[8], const QByteArray& passwordBytes, std::uint8_t key[32]);

// Fills a buffer with random bytes; the default draws from the system's secure source.
using RandomSource = std::function<void(std::uint8_t* data, std::size_t size)>;

// The decryption handler: reads the envelope of `size` bytes from `in` (positioned at its
// first byte) and writes the size - 16 plaintext bytes to `out`, leaving `in` just past the
// envelope. Performs no checks of the result. Fails on a read past the end of `in` and on a
// write failure.
Status decryptEntryStream(QIODevice& in, QIODevice& out, quint32 size, const QString& password);

// The encryption handler: enciphers everything of `in` from its current position and
// appends the envelope to `out` at its current position.
Status encryptEntryStream(QIODevice& in, QIODevice& out, const QString& password,
                          const RandomSource& random = {});

// Installs both handlers on a package component; the operations take the password.
void installEntryCipher(TLxVP& package);

} // namespace talvora::package

#include "package/EntryCipher.h"

#include "package/Internal.h"
#include "package/PackageFormat.h"
#include "package/TLxVP.h"

#include <QRandomGenerator>

#include <nettle/blowfish.h>
#include <nettle/memxor.h>
#include <nettle/sha2.h>

#include <cstring>
#include <string.h> // explicit_bzero
#include <vector>

namespace talvora::package {

struct BlowfishCbc::Impl {
    blowfish_ctx ctx;
    std::uint8_t chain[8];
    std::vector<std::uint8_t> scratch; // ciphertext (nothing secret) kept while deciphering in place
};

BlowfishCbc::BlowfishCbc(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t iv[8])
    : m_impl(new Impl)
{
    // blowfish_set_key runs the whole key schedule before it looks for weak keys (S-box
    // entries that repeat); the standard algorithm uses such keys all the same, so its
    // verdict is ignored.
    (void)blowfish_set_key(&m_impl->ctx, keyLength, key);
    std::memcpy(m_impl->chain, iv, 8);
}

BlowfishCbc::~BlowfishCbc()
{
    explicit_bzero(&m_impl->ctx, sizeof m_impl->ctx);
    explicit_bzero(m_impl->chain, sizeof m_impl->chain);
    delete m_impl;
}

void BlowfishCbc::encrypt(std::uint8_t* data, std::size_t length)
{
    std::uint8_t* chain = m_impl->chain;
    const std::size_t full = length & ~std::size_t(7);
    for (std::size_t i = 0; i < full; i += 8) {
        for (int k = 0; k < 8; ++k)
            data[i + k] ^= chain[k];
        blowfish_encrypt(&m_impl->ctx, 8, data + i, data + i);
        std::memcpy(chain, data + i, 8);
    }
    if (const std::size_t r = length - full)
        xorResidual(data + full, r, chain);
}

void BlowfishCbc::xorResidual(std::uint8_t* data, std::size_t length, const std::uint8_t chain[8])
{
    // A last partial block is XORed with the enciphered chaining value: nothing is padded.
    std::uint8_t k[8];
    blowfish_encrypt(&m_impl->ctx, 8, k, chain);
    for (std::size_t j = 0; j < length; ++j)
        data[j] ^= k[j];
    explicit_bzero(k, sizeof k);
}

void BlowfishCbc::decrypt(std::uint8_t* data, std::size_t length)
{
    std::uint8_t* chain = m_impl->chain;
    const std::size_t full = length & ~std::size_t(7);
    if (full > 0) {
        // Decipher every block at once, then XOR each with the ciphertext before it.
        std::vector<std::uint8_t>& cipher = m_impl->scratch;
        if (cipher.size() < full)
            cipher.resize(full);
        std::memcpy(cipher.data(), data, full);
        blowfish_decrypt(&m_impl->ctx, full, data, cipher.data());
        memxor(data, chain, 8);
        memxor(data + 8, cipher.data(), full - 8);
        std::memcpy(chain, cipher.data() + full - 8, 8);
    }
    if (const std::size_t r = length - full)
        xorResidual(data + full, r, chain);
}

void deriveKey(const std::uint8_t salt[8], const QByteArray& passwordBytes, std::uint8_t key[32])
{
    sha256_ctx h;
    sha256_init(&h);
    sha256_update(&h, 8, salt);
    sha256_update(&h, static_cast<size_t>(passwordBytes.size()),
                  reinterpret_cast<const std::uint8_t*>(passwordBytes.constData()));
    sha256_digest(&h, SHA256_DIGEST_SIZE, key); // also resets (wipes) the hash state
    explicit_bzero(&h, sizeof h);
}

namespace {

void readExactly(QIODevice& in, std::uint8_t* data, qint64 size, const char* what)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = in.read(reinterpret_cast<char*>(data) + done, size - done);
        if (got <= 0)
            throw detail::Failure(QStringLiteral("cannot read the %1 of an enciphered entry").arg(QLatin1String(what)));
        done += got;
    }
}

void writeAll(QIODevice& out, const std::uint8_t* data, qint64 size)
{
    if (out.write(reinterpret_cast<const char*>(data), size) != size)
        throw detail::Failure(QStringLiteral("cannot write deciphered data: %1").arg(out.errorString()));
}

void systemRandom(std::uint8_t* data, std::size_t size)
{
    auto* gen = QRandomGenerator::system();
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(gen->bounded(256));
}

void decipher(QIODevice& in, QIODevice& out, quint32 size, const QString& password)
{
    std::uint8_t salt[8], iv[8], key[32];
    readExactly(in, salt, 8, "salt");
    deriveKey(salt, nameBytes(password), key);
    readExactly(in, iv, 8, "initialisation vector");
    BlowfishCbc cipher(key, sizeof key, iv);
    explicit_bzero(key, sizeof key);

    qint64 left = qMax<qint64>(0, qint64(size) - kEnvelopeHeader);
    std::vector<std::uint8_t> buf(kCipherChunk);
    while (left > 0) {
        const qint64 n = qMin<qint64>(left, kCipherChunk);
        readExactly(in, buf.data(), n, "ciphertext");
        cipher.decrypt(buf.data(), static_cast<std::size_t>(n));
        writeAll(out, buf.data(), n);
        left -= n;
    }
    explicit_bzero(buf.data(), buf.size());
}

void encipher(QIODevice& in, QIODevice& out, const QString& password, const RandomSource& random)
{
    const RandomSource& draw = random ? random : RandomSource(systemRandom);
    std::uint8_t salt[8], iv[8], key[32];
    draw(salt, 8);
    writeAll(out, salt, 8);
    deriveKey(salt, nameBytes(password), key);
    draw(iv, 8);
    writeAll(out, iv, 8);
    BlowfishCbc cipher(key, sizeof key, iv);
    explicit_bzero(key, sizeof key);

    std::vector<std::uint8_t> buf(kCipherChunk);
    for (;;) {
        // Fill whole chunks so that only the very last one can end in a partial block.
        qint64 n = 0;
        while (n < kCipherChunk) {
            const qint64 got = in.read(reinterpret_cast<char*>(buf.data()) + n, kCipherChunk - n);
            if (got < 0)
                throw detail::Failure(QStringLiteral("cannot read the data to encipher"));
            if (got == 0)
                break;
            n += got;
        }
        if (n == 0)
            break;
        cipher.encrypt(buf.data(), static_cast<std::size_t>(n));
        writeAll(out, buf.data(), n);
        if (n < kCipherChunk)
            break;
    }
    explicit_bzero(buf.data(), buf.size());
}

} // namespace

Status decryptEntryStream(QIODevice& in, QIODevice& out, quint32 size, const QString& password)
{
    return detail::guarded(QString(), [&] { decipher(in, out, size, password); });
}

Status encryptEntryStream(QIODevice& in, QIODevice& out, const QString& password, const RandomSource& random)
{
    return detail::guarded(QString(), [&] { encipher(in, out, password, random); });
}

void installEntryCipher(TLxVP& package)
{
    package.OnDecryptStream = decryptEntryStream;
    package.OnEncryptStream = [](QIODevice& in, QIODevice& out, const QString& pw) {
        return encryptEntryStream(in, out, pw);
    };
}

} // namespace talvora::package

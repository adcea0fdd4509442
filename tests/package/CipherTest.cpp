// The entry cipher: published SHA-256 and Blowfish vectors, CBC with the residual block, and
// the envelope's edge cases.
#include "PackageTestUtil.h"

#include "package/EntryCipher.h"
#include "package/PackageError.h"

#include <QBuffer>

#include <cstring>

using namespace talvora;
using namespace talvora::package;
using namespace talvora::packagetest;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

const std::uint8_t* u8(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

QByteArray ecbEncrypt(const QByteArray& key, const QByteArray& block)
{
    const std::uint8_t zero[8] = {};
    BlowfishCbc cipher(u8(key), static_cast<std::size_t>(key.size()), zero); // one block, zero IV: ECB
    QByteArray out = block;
    cipher.encrypt(reinterpret_cast<std::uint8_t*>(out.data()), 8);
    return out;
}

QByteArray encipher(const QByteArray& plain, const QString& password, const RandomSource& random = {})
{
    QBuffer in, out;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::ReadWrite);
    EXPECT_OK(encryptEntryStream(in, out, password, random));
    return out.data();
}

QByteArray decipher(const QByteArray& envelope, const QString& password)
{
    QBuffer in, out;
    in.setData(envelope);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::ReadWrite);
    EXPECT_OK(decryptEntryStream(in, out, static_cast<quint32>(envelope.size()), password));
    EXPECT_EQ(in.pos(), envelope.size()); // left just past the envelope
    return out.data();
}

// Salt and IV drawn from a counter: an envelope whose bytes the test can predict.
RandomSource counting()
{
    auto next = std::make_shared<std::uint8_t>(0);
    return [next](std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            data[i] = (*next)++;
    };
}

QByteArray sha256Of(const QByteArray& message)
{
    // The key derivation hashes salt || password: the first 8 bytes are the salt.
    std::uint8_t key[32];
    deriveKey(u8(message), message.mid(8), key);
    return QByteArray(reinterpret_cast<const char*>(key), 32);
}

} // namespace

TEST(Sha256, PublishedVectorsThroughTheKeyDerivation)
{
    // FIPS 180-2, appendix B.2 and B.3; and the 896-bit message of the NIST examples.
    EXPECT_EQ(sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex(),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Of(QByteArray(1000000, 'a')).toHex(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(sha256Of("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu")
                  .toHex(),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    // Eight bytes of salt and an empty password: the hash of "abcdefgh".
    EXPECT_EQ(sha256Of("abcdefgh").toHex(), "9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab");
}

TEST(Blowfish, EricYoungEcbVectors)
{
    // key, plaintext, ciphertext (Eric Young's published set)
    const char* const vectors[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& v : vectors) {
        const QByteArray key = hex(v[0]);
        const QByteArray plain = hex(v[1]);
        EXPECT_EQ(ecbEncrypt(key, plain).toHex().toUpper(), QByteArray(v[2])) << v[0];
        // And back.
        const std::uint8_t zero[8] = {};
        BlowfishCbc cipher(u8(key), 8, zero);
        QByteArray c = hex(v[2]);
        cipher.decrypt(reinterpret_cast<std::uint8_t*>(c.data()), 8);
        EXPECT_EQ(c, plain) << v[0];
    }
}

TEST(Blowfish, VariableKeyLengthVectors)
{
    // Eric Young's set_key data: the first n bytes of this key, plaintext FEDCBA9876543210.
    // The key schedule takes 8 to 56 bytes, so the vectors from 8 bytes on apply.
    const QByteArray key = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* const expected[] = {
        "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C", "03429E838CE2D14B",
        "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F", "E6F51ED79B9DB21F", "64A6E14AFD36B46F",
        "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    for (int n = 8; n <= 24; ++n)
        EXPECT_EQ(ecbEncrypt(key.left(n), hex("FEDCBA9876543210")).toHex().toUpper(), QByteArray(expected[n - 8]))
            << n << " key bytes";
}

TEST(Blowfish, EricYoungCbcVectorAndTheResidualBlock)
{
    const QByteArray key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
    const QByteArray iv = hex("FEDCBA9876543210");
    const QByteArray plain = hex("37363534333231204E6F77206973207468652074696D6520666F722000"); // 29 bytes
    QByteArray data = plain;
    {
        BlowfishCbc cipher(u8(key), 16, u8(iv));
        cipher.encrypt(reinterpret_cast<std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size()));
    }
    // The three full blocks are plain CBC (the published ciphertext, zero padded there).
    EXPECT_EQ(data.left(24).toHex().toUpper(), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9");
    // The last 5 bytes: plaintext XOR the first 5 bytes of Blowfish-encrypt(last full block).
    const QByteArray k = ecbEncrypt(key, data.mid(16, 8));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<char>(plain[24 + i] ^ k[i]), data[24 + i]) << i;
    EXPECT_EQ(data.size(), plain.size());
    // Deciphering, whole and in 8-byte steps, gives the plaintext back.
    QByteArray back = data;
    {
        BlowfishCbc cipher(u8(key), 16, u8(iv));
        cipher.decrypt(reinterpret_cast<std::uint8_t*>(back.data()), static_cast<std::size_t>(back.size()));
    }
    EXPECT_EQ(back, plain);
    back = data;
    {
        BlowfishCbc cipher(u8(key), 16, u8(iv));
        for (int i = 0; i < back.size(); i += 8)
            cipher.decrypt(reinterpret_cast<std::uint8_t*>(back.data()) + i, static_cast<std::size_t>(qMin(8, int(back.size()) - i)));
    }
    EXPECT_EQ(back, plain);
}

TEST(Envelope, LayoutSaltVectorCiphertext)
{
    const QByteArray plain = "Hello, envelope: 26 bytes.";
    const QByteArray env = encipher(plain, QStringLiteral("pw"), counting());
    ASSERT_EQ(env.size(), plain.size() + 16);
    EXPECT_EQ(env.left(8).toHex(), "0001020304050607");
    EXPECT_EQ(env.mid(8, 8).toHex(), "08090a0b0c0d0e0f");
    // Recompute from the published definitions: key = SHA-256(salt || password).
    std::uint8_t key[32];
    deriveKey(u8(env.left(8)), "pw", key);
    QByteArray expected = plain;
    BlowfishCbc cipher(key, 32, u8(env.mid(8, 8)));
    cipher.encrypt(reinterpret_cast<std::uint8_t*>(expected.data()), static_cast<std::size_t>(expected.size()));
    EXPECT_EQ(env.mid(16), expected);
    EXPECT_EQ(decipher(env, QStringLiteral("pw")), plain);
}

TEST(Envelope, EmptyPlaintextIsSixteenBytes)
{
    const QByteArray env = encipher({}, QStringLiteral("pw"));
    EXPECT_EQ(env.size(), 16);
    EXPECT_TRUE(decipher(env, QStringLiteral("pw")).isEmpty());
}

TEST(Envelope, FiveBytesAreOnlyTheResidualStep)
{
    const QByteArray plain = "12345";
    const QByteArray env = encipher(plain, QStringLiteral("pw"), counting());
    ASSERT_EQ(env.size(), 21);
    std::uint8_t key[32];
    deriveKey(u8(env.left(8)), "pw", key);
    const QByteArray k = ecbEncrypt(QByteArray(reinterpret_cast<const char*>(key), 32), env.mid(8, 8));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<char>(plain[i] ^ k[i]), env[16 + i]);
    EXPECT_EQ(decipher(env, QStringLiteral("pw")), plain);
}

TEST(Envelope, ChunkMultiplesAndAResidualOfOne)
{
    for (qsizetype size : {qsizetype(8192), qsizetype(8192 * 3), qsizetype(8193), qsizetype(8192 * 2 + 7)}) {
        const QByteArray plain = noise(size, static_cast<quint32>(size));
        const QByteArray env = encipher(plain, QStringLiteral("pw"), counting());
        ASSERT_EQ(env.size(), size + 16);
        EXPECT_EQ(decipher(env, QStringLiteral("pw")), plain) << size;
        // The whole-buffer cipher agrees with the chunked envelope.
        std::uint8_t key[32];
        deriveKey(u8(env.left(8)), "pw", key);
        QByteArray whole = plain;
        BlowfishCbc cipher(key, 32, u8(env.mid(8, 8)));
        cipher.encrypt(reinterpret_cast<std::uint8_t*>(whole.data()), static_cast<std::size_t>(whole.size()));
        EXPECT_EQ(env.mid(16), whole) << size;
    }
    // 8193 bytes: the residual byte uses Blowfish-encrypt(last full ciphertext block).
    const QByteArray plain = noise(8193, 7);
    const QByteArray env = encipher(plain, QStringLiteral("pw"), counting());
    std::uint8_t key[32];
    deriveKey(u8(env.left(8)), "pw", key);
    const QByteArray k = ecbEncrypt(QByteArray(reinterpret_cast<const char*>(key), 32), env.mid(16 + 8184, 8));
    EXPECT_EQ(static_cast<char>(plain[8192] ^ k[0]), env[16 + 8192]);
}

TEST(Envelope, SamePlaintextTwiceGivesDifferentEnvelopes)
{
    const QByteArray plain = repetitiveText(1000);
    const QByteArray a = encipher(plain, QStringLiteral("pw"));
    const QByteArray b = encipher(plain, QStringLiteral("pw"));
    EXPECT_NE(a.left(8), b.left(8));
    EXPECT_NE(a.mid(8, 8), b.mid(8, 8));
    EXPECT_NE(a.mid(16), b.mid(16));
    EXPECT_EQ(decipher(a, QStringLiteral("pw")), plain);
    EXPECT_EQ(decipher(b, QStringLiteral("pw")), plain);
}

TEST(Envelope, PasswordBytesAreTheCodePageText)
{
    const QByteArray plain = "abcdefgh12";
    const QByteArray env = encipher(plain, QStringLiteral("密码"), counting());
    std::uint8_t key[32];
    deriveKey(u8(env.left(8)), QByteArray::fromHex("c3dcc2eb"), key); // 密码 in GBK
    QByteArray expected = plain;
    BlowfishCbc cipher(key, 32, u8(env.mid(8, 8)));
    cipher.encrypt(reinterpret_cast<std::uint8_t*>(expected.data()), static_cast<std::size_t>(expected.size()));
    EXPECT_EQ(env.mid(16), expected);
}

TEST(Envelope, TruncatedSaltOrVectorIsAReadError)
{
    QBuffer in, out;
    in.setData(QByteArray("short"));
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::ReadWrite);
    EXPECT_FAILS(decryptEntryStream(in, out, 21, QStringLiteral("pw")), "cannot read the salt");
    in.close();
    in.setData(QByteArray("12345678abc"));
    in.open(QIODevice::ReadOnly);
    EXPECT_FAILS(decryptEntryStream(in, out, 21, QStringLiteral("pw")), "cannot read the initialisation vector");
}

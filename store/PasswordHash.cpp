/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password forms with OpenSSL. Protect draws a 16-byte
 * random salt, derives a 32-byte hash with the current iteration count, and writes the scheme,
 * count, salt and hash between dollar signs. Matches parses a stored value with Parse and derives
 * again with the count and salt that value names, so forms made under any count can still be
 * checked. A stored value that does not parse is treated as clear text and compared through
 * SHA-256 digests.
 */
#include "store/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <atomic>
#include <stdexcept>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
// Protect reads this and SetIterationsForTests swaps it. Parsing never reads it, because each
// stored form carries its own count.
std::atomic<int> g_iterations{kIterations};
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10000000;  // refuse absurd stored counts

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    // OpenSSL answers 1 on success; any other result throws rather than returning the zero-filled
    // buffer.
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

bool EqualInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // The sizes are checked first because CRYPTO_memcmp compares a fixed length. After that, the
    // time does not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool Parse(const QString& stored, Parsed& parsed)
{
    // "", scheme, iterations, salt, hash
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme) return false;
    bool ok = false;
    parsed.iterations = parts[2].toInt(&ok);
    // A count outside 1..kMaxIterations rejects the value as a protected form, so Matches compares
    // it as a clear value instead of deriving with that count.
    if (!ok || parsed.iterations < 1 || parsed.iterations > kMaxIterations) return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A salt of any non-zero length is accepted, but the hash must decode to exactly the 32 bytes
    // Derive produces.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes) return false;
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return true;
}

}  // namespace

namespace PasswordHash {

QString Protect(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    // The count is loaded once, so the count written into the form and the count used to derive
    // are the same value even if a test swaps it meanwhile.
    const int iterations = g_iterations.load();
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(Derive(password, salt, iterations).toBase64()));
}

bool IsProtected(const QString& stored)
{
    Parsed parsed;
    return Parse(stored, parsed);
}

bool Matches(const QString& typed, const QString& stored)
{
    Parsed parsed;
    if (Parse(stored, parsed)) return EqualInConstantTime(Derive(typed, parsed.salt, parsed.iterations), parsed.hash);
    // An old clear value: compare digests so the time does not depend on where they differ.
    const auto digest = [](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray out(SHA256_DIGEST_LENGTH, '\0');
        SHA256(reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<size_t>(utf8.size()),
               reinterpret_cast<unsigned char*>(out.data()));
        return out;
    };
    // Both sides become 32-byte digests, so the length check in EqualInConstantTime never ends the
    // comparison early for clear values of different lengths.
    return EqualInConstantTime(digest(typed), digest(stored));
}

int SetIterationsForTests(int iterations)
{
    // The previous count is answered so that a test can put it back.
    return g_iterations.exchange(iterations);
}

}  // namespace PasswordHash

/*
 * Signs data in minisign's format with a libsodium Ed25519 key pair, which the constructor makes
 * along with a random 8-byte key id.
 */
#include "TestSigner.h"

namespace {

QByteArray raw(const unsigned char *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

QByteArray detached(const QByteArray &message, const unsigned char *sk)
{
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size()), sk);
    return raw(sig, sizeof sig);
}

} // namespace

TestSigner::TestSigner()
{
    if (sodium_init() < 0) {
        return;
    }
    crypto_sign_keypair(pk, sk);
    randombytes_buf(key_id, sizeof key_id);
}

QString TestSigner::publicKey() const
{
    // The key line is the algorithm tag Ed, the key id and the public key, base64-encoded
    // together.
    return QString::fromLatin1((QByteArray("Ed") + raw(key_id, 8) + raw(pk, sizeof pk)).toBase64());
}

QByteArray TestSigner::sign(const QByteArray &data, const QByteArray &trusted_comment,
                            bool prehashed) const
{
    QByteArray message = data;
    // Prehashed signatures sign the 64-byte BLAKE2b digest of data and carry the tag ED instead of
    // Ed.
    if (prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest,
                           reinterpret_cast<const unsigned char *>(data.constData()),
                           size_t(data.size()), nullptr, 0);
        message = raw(digest, sizeof digest);
    }
    const QByteArray sig = detached(message, sk);
    // The global signature covers the signature bytes followed by the trusted comment, binding the
    // comment to the signature.
    const QByteArray global = detached(sig + trusted_comment, sk);
    return "untrusted comment: signature from a test key\n" +
           (QByteArray(prehashed ? "ED" : "Ed") + raw(key_id, 8) + sig).toBase64() +
           "\ntrusted comment: " + trusted_comment + "\n" + global.toBase64() + "\n";
}

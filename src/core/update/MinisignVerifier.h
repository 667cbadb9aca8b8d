#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Checks minisign signatures (Ed25519) made by the maker over update packages.
// Only prehashed signatures (algorithm "ED": Ed25519 over the BLAKE2b-512 of the
// file, minisign's default) are accepted: every package is signed by us with a
// current minisign, so the legacy whole-file form ("Ed") is refused rather than
// kept as a second, weaker path. Stateless after construction; any thread.
class MinisignVerifier
{
public:
    enum class Result
    {
        Ok,
        NoKey, // the public key is missing or malformed
        MalformedSignature,
        UnsupportedAlgorithm,
        KeyMismatch,       // signed with another key
        BadSignature,      // the file is not what was signed
        BadTrustedComment, // the trusted comment is not what was signed
        Unreadable,        // the file cannot be read
    };

    // public_key: the base64 key line of a minisign public key file, or the
    // whole file (its untrusted comment line is skipped).
    explicit MinisignVerifier(const QString &public_key);

    bool hasKey() const { return key.has_value(); }
    // On Ok, trusted_comment (if given) receives the signed trusted comment.
    Result verifyFile(const QString &path, const QByteArray &minisig,
                      QByteArray *trusted_comment = nullptr) const;

private:
    struct PublicKey
    {
        std::array<std::uint8_t, 8> key_id;
        std::array<std::uint8_t, 32> pk;
    };
    struct Signature
    {
        std::array<std::uint8_t, 2> algorithm;
        std::array<std::uint8_t, 8> key_id;
        std::array<std::uint8_t, 64> signature;
        QByteArray trusted_comment;
        std::array<std::uint8_t, 64> global_signature;
    };
    using Digest = std::array<std::uint8_t, 64>;

    static std::optional<PublicKey> parseKey(const QString &text);
    static std::optional<Signature> parseSignature(const QByteArray &text);
    // Everything that can be decided before the file is hashed.
    Result precheck(const QByteArray &minisig, Signature *signature) const;
    Result finish(const Signature &signature, const Digest &digest) const;

    std::optional<PublicKey> key;
};

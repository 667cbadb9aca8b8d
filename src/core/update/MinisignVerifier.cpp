/*
 * Parses a minisign public key and a four-line signature file, and verifies a file against them
 * with libsodium. verifyFile first calls precheck, which needs a key, a well-formed signature, the
 * prehashed algorithm tag and a matching key id, all before the file is opened. It then hashes the
 * file in 64 KiB blocks with BLAKE2b-512, and finish checks the Ed25519 signature over that digest
 * and then the global signature. The only shared state is libsodium's one-time initialisation; the
 * key is fixed at construction.
 */
#include "update/MinisignVerifier.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <cstring>
#include <mutex>

namespace {

constexpr char kUntrustedPrefix[] = "untrusted comment: ";
constexpr char kTrustedPrefix[] = "trusted comment: ";
// Limits count the bytes after each prefix; a longer comment makes the signature malformed.
constexpr int kMaxUntrustedComment = 1024;
constexpr int kMaxTrustedComment = 8192;
// Two-byte tags at the start of the decoded lines: the key line must carry kAlgKey and the
// signature line kAlgPrehashed.
constexpr std::uint8_t kAlgPrehashed[2] = {'E', 'D'};
constexpr std::uint8_t kAlgKey[2] = {'E', 'd'};
constexpr qint64 kReadBlock = 64 * 1024;

bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    // sodium_init runs once across all threads; if it fails no key is parsed, so every
    // verification returns NoKey.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// Strict base64: the whole text must decode to exactly `size` bytes.
bool decodeExact(const QByteArray &text, std::uint8_t *out, size_t size)
{
    size_t decoded = 0;
    const char *end = nullptr;
    if (sodium_base642bin(out, size, text.constData(), size_t(text.size()), nullptr, &decoded, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    // sodium_base642bin stops at the first character it cannot decode and reports it through end.
    // Requiring end to reach the text's end and exactly size bytes refuses trailing characters as
    // well as short or long input; spaces are not skipped.
    return decoded == size && end == text.constData() + text.size();
}

// minisign's line rule: one trailing CR is dropped, any other CR is an error.
bool trimLine(QByteArray *line)
{
    if (line->endsWith('\r')) {
        line->chop(1);
    }
    return !line->contains('\r');
}

bool isPrintable(const QByteArray &text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is allowed; other control characters and DEL are refused, while bytes from 0x80 up
        // (UTF-8) pass.
        if ((u < 0x20 && u != '\t') || u == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

MinisignVerifier::MinisignVerifier(const QString &public_key)
{
    if (sodiumReady()) {
        key = parseKey(public_key);
    }
}

std::optional<MinisignVerifier::PublicKey> MinisignVerifier::parseKey(const QString &text)
{
    QByteArray line;
    // The last non-empty line that is not an untrusted comment wins, so both a bare key line and a
    // whole two-line key file give the key line.
    for (const QByteArray &candidate : text.toUtf8().split('\n')) {
        const QByteArray trimmed = candidate.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith("untrusted comment:")) {
            line = trimmed;
        }
    }
    // The decoded key holds 2 tag bytes, 8 key-id bytes and 32 public-key bytes, which gives the
    // offsets 2 and 10 below.
    std::uint8_t raw[2 + 8 + 32];
    if (line.isEmpty() || !decodeExact(line, raw, sizeof raw) ||
        std::memcmp(raw, kAlgKey, 2) != 0) {
        return std::nullopt;
    }
    PublicKey parsed;
    std::memcpy(parsed.key_id.data(), raw + 2, 8);
    std::memcpy(parsed.pk.data(), raw + 10, 32);
    return parsed;
}

std::optional<MinisignVerifier::Signature> MinisignVerifier::parseSignature(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // Empty pieces from trailing newlines are dropped: "a\nb\nc\nd\n" splits into five pieces with
    // an empty last one and becomes four; any other count is malformed.
    while (lines.size() > 4 && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines.size() != 4) {
        return std::nullopt;
    }
    for (QByteArray &line : lines) {
        if (!trimLine(&line)) {
            return std::nullopt;
        }
    }
    const int untrusted_prefix = int(std::strlen(kUntrustedPrefix));
    const int trusted_prefix = int(std::strlen(kTrustedPrefix));
    // Lines are: untrusted comment, signature, trusted comment, global signature. The untrusted
    // comment is checked only for its prefix and length, not for printable characters.
    if (!lines[0].startsWith(kUntrustedPrefix) ||
        lines[0].size() - untrusted_prefix > kMaxUntrustedComment ||
        !lines[2].startsWith(kTrustedPrefix)) {
        return std::nullopt;
    }
    Signature sig;
    sig.trusted_comment = lines[2].mid(trusted_prefix);
    if (sig.trusted_comment.size() > kMaxTrustedComment || !isPrintable(sig.trusted_comment)) {
        return std::nullopt;
    }
    // The decoded signature line holds 2 tag bytes, 8 key-id bytes and the 64-byte Ed25519
    // signature.
    std::uint8_t raw[2 + 8 + 64];
    if (!decodeExact(lines[1], raw, sizeof raw) ||
        !decodeExact(lines[3], sig.global_signature.data(), sig.global_signature.size())) {
        return std::nullopt;
    }
    std::memcpy(sig.algorithm.data(), raw, 2);
    std::memcpy(sig.key_id.data(), raw + 2, 8);
    std::memcpy(sig.signature.data(), raw + 10, 64);
    return sig;
}

MinisignVerifier::Result MinisignVerifier::precheck(const QByteArray &minisig,
                                                    Signature *signature) const
{
    if (!key) {
        return Result::NoKey;
    }
    const std::optional<Signature> parsed = parseSignature(minisig);
    if (!parsed) {
        return Result::MalformedSignature;
    }
    // The algorithm is checked before the key id, so a legacy-form signature made with another key
    // reports UnsupportedAlgorithm.
    if (std::memcmp(parsed->algorithm.data(), kAlgPrehashed, 2) != 0) {
        return Result::UnsupportedAlgorithm;
    }
    if (parsed->key_id != key->key_id) {
        return Result::KeyMismatch;
    }
    *signature = *parsed;
    return Result::Ok;
}

MinisignVerifier::Result MinisignVerifier::finish(const Signature &signature,
                                                  const Digest &digest) const
{
    // finish dereferences key without a check; it must only follow a precheck that returned Ok,
    // which proves the key is set.
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                    key->pk.data()) != 0) {
        return Result::BadSignature;
    }
    // The global signature binds the trusted comment to this signature.
    QByteArray signed_comment(reinterpret_cast<const char *>(signature.signature.data()),
                              int(signature.signature.size()));
    signed_comment.append(signature.trusted_comment);
    if (crypto_sign_verify_detached(
            signature.global_signature.data(),
            reinterpret_cast<const unsigned char *>(signed_comment.constData()),
            size_t(signed_comment.size()), key->pk.data()) != 0) {
        return Result::BadTrustedComment;
    }
    return Result::Ok;
}

MinisignVerifier::Result MinisignVerifier::verifyFile(const QString &path,
                                                      const QByteArray &minisig,
                                                      QByteArray *trusted_comment) const
{
    Signature signature;
    const Result pre = precheck(minisig, &signature);
    if (pre != Result::Ok) {
        return pre;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result::Unreadable;
    }
    crypto_generichash_state state;
    // Unkeyed BLAKE2b with the 64-byte maximum output, matching Digest's size.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray block;
    // read returns empty both at the end and on an error; the check after the loop tells them
    // apart, so a failed read gives Unreadable rather than a verdict on part of the file.
    while (!(block = file.read(kReadBlock)).isEmpty()) {
        crypto_generichash_update(&state,
                                  reinterpret_cast<const unsigned char *>(block.constData()),
                                  size_t(block.size()));
    }
    if (file.error() != QFileDevice::NoError) {
        return Result::Unreadable;
    }
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    const Result result = finish(signature, digest);
    // The trusted comment is handed out only after both signatures have verified.
    if (result == Result::Ok && trusted_comment != nullptr) {
        *trusted_comment = signature.trusted_comment;
    }
    return result;
}

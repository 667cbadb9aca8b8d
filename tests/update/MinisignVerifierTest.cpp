/*
 * Checks MinisignVerifier against signatures made by the minisign tool and by TestSigner. Each
 * case changes one thing (file, key, or a line of the four-line signature text) and expects one
 * specific Result. The helpers read fixture files, replace one line of a signature, or decode one
 * base64 line, alter its bytes and encode it again.
 */
#include "update/MinisignVerifier.h"
#include "TestSigner.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Result = MinisignVerifier::Result;

// Signed by the minisign command-line tool (minisign -G -W; minisign -S, and
// minisign -S -l for the legacy one); the secret key was thrown away.
const QString kData = QStringLiteral(RFTOOL_SOURCE_DIR "/tests/update/data/");

// Gives an empty array when the file cannot be opened, so a missing fixture turns into a failed
// verification instead of a crash.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString cliKeyFile()
{
    // The key file as a whole. Its second line alone is the key, which the first test also passes
    // on its own.
    return QString::fromUtf8(readAll(kData + "minisign.pub"));
}

QByteArray cliSignature()
{
    return readAll(kData + "signed.txt.minisig");
}

// Replaces line `index` (0-based) of a signature text.
QByteArray withLine(const QByteArray &sig, int index, const QByteArray &line)
{
    // index must be below the number of lines. A trailing line end yields a last empty part, which
    // join puts back.
    QList<QByteArray> lines = sig.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

// Decodes a base64 line, changes it, encodes it again.
QByteArray alteredLine(const QByteArray &sig, int index,
                       const std::function<void(QByteArray &)> &change)
{
    // Line index must exist and be base64. The re-encoded line has no line breaks, so the line
    // count stays the same.
    QByteArray raw = QByteArray::fromBase64(sig.split('\n')[index]);
    change(raw);
    return withLine(sig, index, raw.toBase64());
}

} // namespace

TEST(MinisignVerifier, AcceptsSignatureFromTheMinisignTool)
{
    const QString key_line = cliKeyFile().split('\n')[1];
    // The whole key file, the bare key line, and the key line with blanks before it and CR LF
    // after it must all be accepted.
    for (const QString &key : {cliKeyFile(), key_line, "  " + key_line + "\r\n"}) {
        const MinisignVerifier verifier(key);
        ASSERT_TRUE(verifier.hasKey());
        EXPECT_EQ(verifier.verifyFile(kData + "signed.txt", cliSignature()), Result::Ok);
    }
}

TEST(MinisignVerifier, RefusesLegacyWholeFileSignature)
{
    const MinisignVerifier verifier(cliKeyFile());
    // A whole-file (non-prehashed) signature is refused as an unsupported algorithm, not as a bad
    // signature.
    EXPECT_EQ(verifier.verifyFile(kData + "legacy.txt", readAll(kData + "legacy.txt.minisig")),
              Result::UnsupportedAlgorithm);
}

TEST(MinisignVerifier, DetectsEveryChangeToFileSignatureOrKey)
{
    QTemporaryDir dir;
    const QString tampered = dir.filePath("signed.txt");
    QByteArray bytes = readAll(kData + "signed.txt");
    // Flips the lowest bit of the first byte. The fixture must not be empty.
    bytes[0] = char(bytes[0] ^ 1);
    QFile file(tampered);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const QByteArray sig = cliSignature();
    struct Case
    {
        const char *name;
        QString key;
        QString file;
        QByteArray sig;
        Result expected;
    };
    const QString good = kData + "signed.txt";
    const Case cases[] = {
        {"file changed", cliKeyFile(), tampered, sig, Result::BadSignature},
        {"missing file", cliKeyFile(), dir.filePath("none"), sig, Result::Unreadable},
        {"signature bytes changed", cliKeyFile(), good,
         alteredLine(sig, 1, [](QByteArray &raw) { raw[20] = char(raw[20] ^ 1); }),
         Result::BadSignature},
        {"trusted comment changed", cliKeyFile(), good,
         withLine(sig, 2, "trusted comment: version 99999 signed.txt"), Result::BadTrustedComment},
        {"global signature changed", cliKeyFile(), good,
         alteredLine(sig, 3, [](QByteArray &raw) { raw[0] = char(raw[0] ^ 1); }),
         Result::BadTrustedComment},
        {"other key id", cliKeyFile(), good,
         alteredLine(sig, 1, [](QByteArray &raw) { raw[2] = char(raw[2] ^ 1); }),
         Result::KeyMismatch},
        {"other key", TestSigner().publicKey(), good, sig, Result::KeyMismatch},
        {"no key", QString(), good, sig, Result::NoKey},
        {"key not base64", QStringLiteral("RWQ!!!"), good, sig, Result::NoKey},
        {"key of wrong length", QStringLiteral("RWQTq4fVR8k0Jiae"), good, sig, Result::NoKey},
        {"empty signature", cliKeyFile(), good, QByteArray(), Result::MalformedSignature},
        {"three lines", cliKeyFile(), good, sig.left(sig.lastIndexOf('\n', sig.size() - 2)),
         Result::MalformedSignature},
        {"no untrusted comment prefix", cliKeyFile(), good, withLine(sig, 0, "comment: x"),
         Result::MalformedSignature},
        {"no trusted comment prefix", cliKeyFile(), good,
         withLine(sig, 2, "version 10000 signed.txt"), Result::MalformedSignature},
        {"signature line not base64", cliKeyFile(), good, withLine(sig, 1, "RUQ*not base64*"),
         Result::MalformedSignature},
        {"signature line too short", cliKeyFile(), good,
         alteredLine(sig, 1, [](QByteArray &raw) { raw.chop(3); }), Result::MalformedSignature},
        {"global signature too long", cliKeyFile(), good,
         alteredLine(sig, 3, [](QByteArray &raw) { raw.append("abc"); }),
         Result::MalformedSignature},
        {"CR inside a line", cliKeyFile(), good,
         withLine(sig, 2, "trusted comment: version\r10000 signed.txt"),
         Result::MalformedSignature},
        {"control character in trusted comment", cliKeyFile(), good,
         withLine(sig, 2, "trusted comment: version\x01"), Result::MalformedSignature},
        {"extra line", cliKeyFile(), good, sig + "more\n", Result::MalformedSignature},
        {"CR LF line ends", cliKeyFile(), good, QByteArray(sig).replace("\n", "\r\n"), Result::Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new verifier for each case, so key parsing is part of every case.
        EXPECT_EQ(MinisignVerifier(c.key).verifyFile(c.file, c.sig), c.expected);
    }
}

TEST(MinisignVerifier, AcceptsOnlyPrehashedSignaturesOfOwnKey)
{
    QTemporaryDir dir;
    const QByteArray data(70000, 'x');
    const QString path = dir.filePath("package.zip");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    const TestSigner signer;
    const MinisignVerifier verifier(signer.publicKey());
    // sign() with its defaults makes a prehashed signature. Passing false as the third argument
    // makes a whole-file one, which is refused like the legacy fixture.
    EXPECT_EQ(verifier.verifyFile(path, signer.sign(data)), Result::Ok);
    EXPECT_EQ(verifier.verifyFile(path, signer.sign(data, "t", false)),
              Result::UnsupportedAlgorithm);
    // A valid signature of other data (here with one byte appended) must not pass for this file.
    EXPECT_EQ(verifier.verifyFile(path, signer.sign(data + "y")), Result::BadSignature);
}

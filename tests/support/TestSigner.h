#pragma once

#include <QByteArray>
#include <QString>

#include <sodium.h>

// Makes minisign key pairs and signatures with libsodium, in minisign's own
// format, so tests can sign the packages they build.
class TestSigner
{
public:
    TestSigner();

    // The base64 key line of minisign.pub.
    QString publicKey() const;
    // A complete .minisig text. prehashed false makes a legacy ("Ed") one.
    QByteArray sign(const QByteArray &data,
                    const QByteArray &trusted_comment = "timestamp:1700000000\tfile:package.zip",
                    bool prehashed = true) const;

private:
    unsigned char key_id[8];
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

#pragma once

#include <QByteArray>
#include <QString>

// The update definition comes over plain HTTP and names the installer's SHA-256 digest, so
// whoever could change it on the way could change both. It is therefore signed by the
// publisher with Ed25519: the signature is fetched beside it (its URL with ".sig" appended) and
// holds the 64-byte signature over the definition's exact bytes as 128 hexadecimal characters,
// white space around them ignored. The publisher's public key is built into the program.

enum class TSignatureCheck {
    Valid,
    Malformed, // not 128 hexadecimal characters
    Mismatch,  // a signature, but not of these bytes by this key
};

// Checks `signatureText` over `definition` with the raw 32-byte Ed25519 public key.
TSignatureCheck CheckUpdateSignature(const QByteArray& definition, const QByteArray& signatureText,
                                     const QByteArray& publicKey);
// The same with the publisher's key (UpdatePublicKey).
TSignatureCheck CheckUpdateSignature(const QByteArray& definition, const QByteArray& signatureText);

// The publisher's raw 32-byte key, built in from the CMake cache variable
// METERLYN_UPDATE_PUBLIC_KEY, unless one was set below.
QByteArray UpdatePublicKey();
// Replaces the built-in key (tests sign with a key pair of their own); empty restores it.
void SetUpdatePublicKey(const QByteArray& rawKey);

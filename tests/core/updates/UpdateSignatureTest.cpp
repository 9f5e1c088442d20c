/*
 * Tests CheckUpdateSignature against the published vector and variants of it. Any change to the
 * message, the signature's bytes or the key gives Mismatch, while signature text that is not
 * exactly 128 hex digits gives Malformed. Case is ignored, and white space is allowed only around
 * the signature. The second test covers replacing the process-wide public key with a test signer's
 * key and restoring the built-in one.
 */
#include "updates/UpdateSignature.h"
#include "support/UpdateSigner.h"

#include <gtest/gtest.h>

namespace {
// RFC 8032, section 7.1, test 2: a one-byte message.
const QByteArray kRfcKey =
    QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
const QByteArray kRfcMessage = QByteArray::fromHex("72");
const QByteArray kRfcSignature = "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                 "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";
} // namespace

TEST(UpdateSignature, ChecksTheSignatureOverTheExactBytes) {
    QByteArray flipped = kRfcSignature;
    // Index 10 is 'd', which becomes '0', so the text stays 128 hex digits and the check reaches
    // verification rather than failing as Malformed.
    flipped[10] = flipped[10] == '0' ? '1' : '0';
    QByteArray otherKey = kRfcKey;
    // Flipping one bit keeps the key at 32 bytes, so only the key's value differs.
    otherKey[0] = char(otherKey[0] ^ 1);
    const struct {
        const char* what;
        QByteArray message;
        QByteArray signature;
        QByteArray key;
        TSignatureCheck expected;
    } cases[] = {
        {"the published vector", kRfcMessage, kRfcSignature, kRfcKey, TSignatureCheck::Valid},
        {"upper case, in white space", kRfcMessage, " \r\n" + kRfcSignature.toUpper() + "\n\t",
         kRfcKey, TSignatureCheck::Valid},
        {"another message", "s", kRfcSignature, kRfcKey, TSignatureCheck::Mismatch},
        {"a byte more", kRfcMessage + '\n', kRfcSignature, kRfcKey, TSignatureCheck::Mismatch},
        {"a changed signature", kRfcMessage, flipped, kRfcKey, TSignatureCheck::Mismatch},
        {"another key", kRfcMessage, kRfcSignature, otherKey, TSignatureCheck::Mismatch},
        {"a key of the wrong size", kRfcMessage, kRfcSignature, kRfcKey.left(31),
         TSignatureCheck::Mismatch},
        {"empty", kRfcMessage, "", kRfcKey, TSignatureCheck::Malformed},
        {"one character short", kRfcMessage, kRfcSignature.left(127), kRfcKey,
         TSignatureCheck::Malformed},
        {"one character more", kRfcMessage, kRfcSignature + "0", kRfcKey,
         TSignatureCheck::Malformed},
        {"white space inside", kRfcMessage, kRfcSignature.left(64) + " " + kRfcSignature.mid(64),
         kRfcKey, TSignatureCheck::Malformed},
        {"not hexadecimal", kRfcMessage, QByteArray(128, 'z'), kRfcKey, TSignatureCheck::Malformed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckUpdateSignature(c.message, c.signature, c.key), c.expected) << c.what;
}

TEST(UpdateSignature, TheBuiltInKeyIsAKeyAndATestKeyCanStandIn) {
    EXPECT_EQ(UpdatePublicKey().size(), 32);
    const QByteArray builtIn = UpdatePublicKey();
    const UpdateSigner signer;
    const QByteArray definition = "<software><meterlyn version=\"21\"/></software>\n";
    // With no key argument the current public key is used, and the signer's key is not the
    // built-in one.
    EXPECT_EQ(CheckUpdateSignature(definition, signer.Sign(definition)),
              TSignatureCheck::Mismatch); // not the publisher's key
    SetUpdatePublicKey(signer.PublicKey());
    EXPECT_EQ(CheckUpdateSignature(definition, signer.Sign(definition)), TSignatureCheck::Valid);
    // An empty key brings back the built-in key, as the next line checks, so later tests see the
    // default again.
    SetUpdatePublicKey({});
    EXPECT_EQ(UpdatePublicKey(), builtIn);
}

/*
 * Verifies an Ed25519 signature over the definition's exact bytes through OpenSSL's EVP interface,
 * with a process-wide key that SetUpdatePublicKey can replace. The checks run from cheapest to
 * dearest: the signature text's shape, then the key's length, then OpenSSL itself. Every refusal
 * past the shape check is reported as Mismatch, and the OpenSSL error queue is cleared on each
 * failing path.
 */
#include "updates/UpdateSignature.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace {
constexpr qsizetype KeySize = 32;
constexpr qsizetype SignatureSize = 64;

// Empty means the built-in key is in use; SetUpdatePublicKey writes it and UpdatePublicKey reads
// it.
QByteArray& OverridingKey() {
    static QByteArray key;
    return key;
}

bool IsHex(const QByteArray& text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
} // namespace

QByteArray UpdatePublicKey() {
    if (!OverridingKey().isEmpty())
        return OverridingKey();
    return QByteArray::fromHex(METERLYN_UPDATE_PUBLIC_KEY);
}

void SetUpdatePublicKey(const QByteArray& rawKey) {
    OverridingKey() = rawKey;
}

TSignatureCheck CheckUpdateSignature(const QByteArray& definition,
                                     const QByteArray& signatureText) {
    return CheckUpdateSignature(definition, signatureText, UpdatePublicKey());
}

TSignatureCheck CheckUpdateSignature(const QByteArray& definition, const QByteArray& signatureText,
                                     const QByteArray& publicKey) {
    const QByteArray hex = signatureText.trimmed();
    // IsHex is needed because QByteArray::fromHex skips characters that are not hexadecimal
    // instead of refusing them.
    if (hex.size() != SignatureSize * 2 || !IsHex(hex))
        return TSignatureCheck::Malformed;
    const QByteArray signature = QByteArray::fromHex(hex);
    // A key of the wrong length is reported as a mismatch, since Malformed describes only the
    // signature text.
    if (publicKey.size() != KeySize)
        return TSignatureCheck::Mismatch;
    const std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        KeySize));
    const std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    // The digest is null because Ed25519 hashes internally and takes no separate digest.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        ERR_clear_error();
        return TSignatureCheck::Mismatch;
    }
    // Ed25519 signs the message itself, in one pass.
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        static_cast<size_t>(signature.size()),
        reinterpret_cast<const unsigned char*>(definition.constData()),
        static_cast<size_t>(definition.size()));
    if (verified == 1)
        return TSignatureCheck::Valid;
    ERR_clear_error(); // a refused signature leaves its reasons on the thread's error queue
    return TSignatureCheck::Mismatch;
}

#pragma once

#include <QByteArray>
#include <memory>
#include <openssl/evp.h>

// An Ed25519 key pair of the tests' own, made afresh for each run, that signs update
// definitions the way the publisher does (the raw signature as hexadecimal text).
class UpdateSigner {
public:
    UpdateSigner() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

    // The raw 32-byte public key.
    QByteArray PublicKey() const {
        QByteArray raw(32, '\0');
        size_t size = static_cast<size_t>(raw.size());
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size);
        return raw;
    }
    // The 128 hexadecimal characters of the signature over `message`.
    QByteArray Sign(const QByteArray& message) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                              &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t size = static_cast<size_t>(signature.size());
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size()));
        return signature.toHex();
    }

private:
    struct FreeKey {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, FreeKey> key_;
};

/*
 * Turns text into Base64 of AES-CBC ciphertext and back through OpenSSL's EVP interface. Create
 * picks the cipher by key length and prepares one encrypting and one decrypting context; Encrypt
 * and Decrypt then rewind their own context to the stored IV, so a result depends on the input
 * alone and not on earlier calls. The contexts and the work buffer belong to the object, which is
 * why calls on it must not overlap.
 */
#include "savelib/AesCbc.h"

#include "savelib/Base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <vector>

namespace savelib {

struct AesCbc::Contexts {
    EVP_CIPHER_CTX* enc = nullptr;
    EVP_CIPHER_CTX* dec = nullptr;
    unsigned char iv[16] = {};
    std::vector<unsigned char> buffer;

    ~Contexts() {
        // Freeing a null context does nothing, so a Contexts that Create gave up on halfway is
        // released correctly too.
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
        OPENSSL_cleanse(iv, sizeof iv);
    }
};

namespace {

const EVP_CIPHER* CipherForKey(std::size_t keyBytes) {
    switch (keyBytes) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

}  // namespace

AesCbc::AesCbc(std::unique_ptr<Contexts> contexts) : ctx_(std::move(contexts)) {}
// The move operations and destructor are defined here because unique_ptr needs the complete
// Contexts to delete it.
AesCbc::AesCbc(AesCbc&&) noexcept = default;
AesCbc& AesCbc::operator=(AesCbc&&) noexcept = default;
AesCbc::~AesCbc() = default;

std::optional<AesCbc> AesCbc::Create(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
    const EVP_CIPHER* cipher = CipherForKey(key.size());
    if (cipher == nullptr || iv.size() != 16) return std::nullopt;
    auto c = std::make_unique<Contexts>();
    std::copy(iv.begin(), iv.end(), c->iv);
    c->enc = EVP_CIPHER_CTX_new();
    c->dec = EVP_CIPHER_CTX_new();
    if (c->enc == nullptr || c->dec == nullptr) return std::nullopt;
    if (EVP_EncryptInit_ex(c->enc, cipher, nullptr, key.data(), c->iv) != 1) return std::nullopt;
    if (EVP_DecryptInit_ex(c->dec, cipher, nullptr, key.data(), c->iv) != 1) return std::nullopt;
    return AesCbc(std::move(c));
}

std::string AesCbc::Encrypt(std::string_view plain) {
    auto& c = *ctx_;
    // Restart from the IV; the key schedule set up by Create is kept.
    EVP_EncryptInit_ex(c.enc, nullptr, nullptr, nullptr, c.iv);
    // Padding adds 1 to 16 bytes, so 16 spare bytes suffice: 5 bytes of text become 16, and 16
    // become 32.
    c.buffer.resize(plain.size() + 16);
    int n1 = 0, n2 = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    std::size_t done = 0;
    std::size_t out = 0;
    // EVP takes int lengths; feed in chunks so any string length is exact.
    do {
        const std::size_t chunk = std::min<std::size_t>(plain.size() - done, INT_MAX / 2);
        EVP_EncryptUpdate(c.enc, c.buffer.data() + out, &n1, in + done, static_cast<int>(chunk));
        done += chunk;
        out += static_cast<std::size_t>(n1);
    } while (done < plain.size());
    // Writes the last block with its padding. An empty text passes through the loop once with
    // length 0 and gets its single block of 16 bytes here.
    EVP_EncryptFinal_ex(c.enc, c.buffer.data() + out, &n2);
    out += static_cast<std::size_t>(n2);
    return Base64::Encode(std::span<const std::uint8_t>(c.buffer.data(), out));
}

std::optional<std::string> AesCbc::Decrypt(std::string_view base64, DecryptError* error) {
    auto fail = [error](DecryptError e) -> std::optional<std::string> {
        if (error) *error = e;
        return std::nullopt;
    };
    auto bytes = Base64::Decode(base64);
    if (!bytes) return fail(DecryptError::NotBase64);
    // Since padding gives even an empty text one block, a ciphertext is a non-zero multiple of 16
    // bytes: 32 passes, 20 is refused.
    if (bytes->empty() || bytes->size() % 16 != 0 || bytes->size() > static_cast<std::size_t>(INT_MAX)) {
        return fail(DecryptError::BadCiphertext);
    }
    auto& c = *ctx_;
    EVP_DecryptInit_ex(c.dec, nullptr, nullptr, nullptr, c.iv);
    std::string plain(bytes->size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int n1 = 0, n2 = 0;
    // The final call checks the padding, so a wrong key usually shows up here as a failure.
    if (EVP_DecryptUpdate(c.dec, out, &n1, bytes->data(), static_cast<int>(bytes->size())) != 1 ||
        EVP_DecryptFinal_ex(c.dec, out + n1, &n2) != 1) {
        return fail(DecryptError::BadCiphertext);
    }
    // Cuts off padding and spare room: a text of 20 bytes arrives as 32, of which the update
    // yields 16 and the final call 4.
    plain.resize(static_cast<std::size_t>(n1 + n2));
    if (error) *error = DecryptError::None;
    return plain;
}

}  // namespace savelib

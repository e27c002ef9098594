#pragma once
// One AES-CBC cipher with PKCS#7 padding: an encryptor and a decryptor made once from a key and IV,
// each value processed on its own from the IV. Not thread-safe; owned by the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace savelib {

class AesCbc {
public:
    enum class DecryptError { None, NotBase64, BadCiphertext };

    // Key of 16, 24 or 32 bytes (AES-128/192/256), IV of 16 bytes; nullopt otherwise.
    static std::optional<AesCbc> Create(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv);

    AesCbc(AesCbc&&) noexcept;
    AesCbc& operator=(AesCbc&&) noexcept;
    ~AesCbc();

    // UTF-8 text -> standard Base64 of the ciphertext.
    std::string Encrypt(std::string_view plain);
    // Base64 of a ciphertext -> the text; nullopt with the reason on failure.
    std::optional<std::string> Decrypt(std::string_view base64, DecryptError* error = nullptr);

private:
    struct Contexts;
    explicit AesCbc(std::unique_ptr<Contexts> contexts);
    std::unique_ptr<Contexts> ctx_;
};

}  // namespace savelib

#pragma once
// The narrow interface through which the save-slot library reaches its embedding application.
// Everything the library needs from outside - the data folder, the log, the settings store, the
// default cipher settings and a say in what happens to a bad save file - goes through here.
//
// Threading: every call is made on the main thread (the thread that calls Quillvault's operations
// and Quillvault::Pump). The worker thread of an asynchronous write never calls the host.

#include "savelib/AESKIVPair.h"

#include <string>
#include <string_view>

namespace savelib {

enum class LogLevel { Info, Warning, Error };

// Port onto the application's persistent key-value settings store. Holds the write markers.
class SettingsPort {
public:
    virtual ~SettingsPort() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    // A missing key (or one of the other kind) reads as the default.
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = {}) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // Makes every change so far durable before it returns; false when that failed. The library
    // calls it right after setting a write marker, before any save file is touched.
    virtual bool Flush() = 0;
};

enum class BadFileReason {
    Unreadable,        // the file exists but could not be read
    MalformedStream,   // not a well-formed stream of a string-to-string dictionary
    InvalidValue,      // a stored value is null or not Base64 text
    DecryptionFailed,  // a value does not decrypt under the store's key and IV
    ForeignOwner,      // the file belongs to another player id
    MissingVersion,    // the file carries no version entry
};

struct BadSaveFile {
    std::string path;
    BadFileReason reason;
    std::string detail;
    // The original behaviour ended the application for this reason; the library never does, it
    // reports instead and leaves the decision to the host.
    bool quitRequested;
};

class Host {
public:
    virtual ~Host() = default;

    // The persistent data folder, without a trailing separator.
    virtual std::string DataFolder() const = 0;
    virtual void Log(LogLevel level, std::string_view line) = 0;
    virtual SettingsPort& Settings() = 0;
    // The key (16, 24 or 32 bytes) and IV (16 bytes) used when Init receives no key pair.
    // Supplied by the application's settings; the library never logs them.
    virtual AESKIVPair DefaultKeyIv() const = 0;
    // Called once for every save file that a load refuses or cannot read, after the error line.
    virtual void OnBadSaveFile(const BadSaveFile& report) { (void)report; }
};

}  // namespace savelib

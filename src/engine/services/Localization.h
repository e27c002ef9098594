#pragma once
// The localisation service: the available locales, the selected one, and a string table each.
//
// Content: content/locales/index.json lists the locales in the order players see them,
//   {"default": "en", "locales": ["en", "de", "fr", "es", "pt"]}
// and content/locales/<code>.json holds one table,
//   {"code": "de", "name": "Deutsch", "strings": {"hud.go": "Los!", ...}}
//
// Initialisation reads the tables on a worker thread and completes at the start of the next
// frame (so a run stays a pure function of its input); until then no locale is available.
// The selection is kept in the settings store under "SelectedLocale" (a locale code) and
// restored at the next launch. A key missing from the selected table reads as the key itself,
// with one warning per key and locale.
#include <future>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/System.h"

namespace engine {

struct Locale {
    std::string code;  // "en", "de", …
    std::string name;  // as the locale writes its own name: "English", "Deutsch", …
};

class Localization : public System {
public:
    static Localization& Get();
    static constexpr const char* kSelectedLocaleKey = "SelectedLocale";

    // Starts reading the tables (again) from the content folder; completes at the next frame.
    void Initialize();
    // Finishes a started initialisation at once (the frame start does this; tests call it).
    void CompleteInitialization();
    // Reads the tables now if they are still to be read, leaving the rest to the next frame: where
    // there are no threads the launch does it in a step of its own (five small files, one piece).
    void ReadNow();
    bool initialized() const { return _initialized; }
    bool initializing() const { return _pending.valid(); }
    Event<> initializationCompleted;

    const std::vector<Locale>& availableLocales() const { return _locales; }
    // Null until initialised.
    const Locale* selectedLocale() const;
    int selectedIndex() const { return _selected; }
    bool SetSelectedLocale(int index);
    bool SetSelectedLocale(const std::string& code);
    Event<const Locale&> selectedLocaleChanged;

    // The selected locale's text for a key; the key itself when missing.
    std::string GetString(const std::string& key) const;
    // The same without a copy: the table's own string, or key itself when missing (so the result
    // lives as long as key does).
    const std::string& StringFor(const std::string& key) const;
    // A temporary key would leave the missing key's result dangling.
    const std::string& StringFor(std::string&&) const = delete;
    bool HasString(const std::string& key) const;
    // A table by locale code (null if not loaded).
    const std::unordered_map<std::string, std::string>* Table(const std::string& code) const;

    // Forgets everything (tests; shutdown).
    void Reset();

    void BeginFrame() override;
    void KeepRoom() override;

private:
    struct Loaded {
        std::vector<Locale> locales;
        std::vector<std::unordered_map<std::string, std::string>> tables;
        std::string defaultCode;
        std::vector<std::string> errors;
    };
    static Loaded Read(const std::string& contentRoot);

    std::future<Loaded> _pending;
    bool _initialized = false;
    std::vector<Locale> _locales;
    std::vector<std::unordered_map<std::string, std::string>> _tables;
    int _selected = -1;
    mutable std::set<std::pair<int, std::string>> _warned;
};

}  // namespace engine

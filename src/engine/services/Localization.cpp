/*
 * Loads the locale index and one string table per usable entry, then answers key lookups from the
 * selected table. Initialize hands Read to RunBeside; Read touches no members and returns
 * everything in a Loaded. CompleteInitialization, which BeginFrame calls, moves that result into
 * the members, picks a locale and then fires the events. _locales and _tables run in parallel, so
 * _selected indexes both, and -1 means that nothing is selected.
 */
#include "engine/services/Localization.h"


#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/core/Tasks.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/services/LocalizedText.h"

namespace engine {

Localization& Localization::Get() {
    static Localization service;
    return service;
}

namespace {

// On false, a message has been added to errors and out must not be used; the caller decides
// whether to skip one locale or give up.
bool ReadJsonFile(const std::string& root, const std::string& path, json& out, std::vector<std::string>& errors) {
    auto text = fs::ReadFile(root + "/" + path);
    if (!text) {
        errors.push_back("content/" + path + ": cannot read the file");
        return false;
    }
    try {
        out = ParseContentJson(*text, "content/" + path);
        return true;
    } catch (const ContentError& e) {
        errors.push_back(e.what());
        return false;
    }
}

}  // namespace

// Problems are collected in the result rather than logged, because this may run on a worker
// thread; CompleteInitialization logs them.
Localization::Loaded Localization::Read(const std::string& root) {
    Loaded result;
    json index;
    const std::string indexPath = "locales/index.json";
    // Content without locales (a test fixture) is not broken: its labels keep their own texts.
    if (!fs::Exists(root + "/" + indexPath)) return result;
    if (!ReadJsonFile(root, indexPath, index, result.errors)) return result;
    if (!index.is_object() || !index.contains("locales") || !index["locales"].is_array()) {
        result.errors.push_back("content/" + indexPath + ": field \"locales\": expected a list of locale codes");
        return result;
    }
    const json& defaultCode = JsonMember(index, "default");
    if (!defaultCode.is_null() && !defaultCode.is_string()) {
        result.errors.push_back("content/" + indexPath + ": field \"default\": expected a locale code, got " + DescribeJson(defaultCode));
        return result;
    }
    result.defaultCode = defaultCode.is_string() ? defaultCode.get<std::string>() : std::string();
    // A bad entry is skipped and the rest still load, so a locale's number can differ from its
    // place in the index: in ["en", 5, "de"], "de" becomes locale 1.
    for (std::size_t i = 0; i < index["locales"].size(); ++i) {
        const json& codeJson = index["locales"][i];
        if (!codeJson.is_string()) {
            result.errors.push_back("content/" + indexPath + ": field \"locales[" + std::to_string(i) + "]\": expected a locale code");
            continue;
        }
        const std::string code = codeJson.get<std::string>();
        const std::string path = "locales/" + code + ".json";
        json table;
        if (!ReadJsonFile(root, path, table, result.errors)) continue;
        if (!table.is_object() || !table.contains("strings") || !table["strings"].is_object()) {
            result.errors.push_back("content/" + path + ": field \"strings\": expected an object of key → text");
            continue;
        }
        // The code doubles as the display name until the table supplies one.
        Locale locale{code, code};
        if (table.contains("name") && table["name"].is_string()) locale.name = table["name"].get<std::string>();
        else result.errors.push_back("content/" + path + ": field \"name\": expected the locale's own name; using \"" + code + "\"");
        std::unordered_map<std::string, std::string> strings;
        for (auto it = table["strings"].begin(); it != table["strings"].end(); ++it) {
            if (!it.value().is_string()) {
                result.errors.push_back("content/" + path + ": field \"strings." + it.key() + "\": expected a text");
                continue;
            }
            strings[it.key()] = it.value().get<std::string>();
        }
        // Both lists grow together, and only after every check that can skip the locale; otherwise
        // _selected would pair a locale with another one's strings.
        result.locales.push_back(locale);
        result.tables.push_back(std::move(strings));
    }
    return result;
}

void Localization::Initialize() {
    // A started read is not started twice; the future stays valid until CompleteInitialization or
    // Reset takes it away.
    if (_pending.valid()) return;
    // The root is fetched here and copied into the task, so the worker does not have to ask Assets
    // for it.
    const std::string root = Assets::contentRoot();
    _pending = RunBeside([root] { return Read(root); });
}

void Localization::CompleteInitialization() {
    if (!_pending.valid()) return;
    // get() waits for an unfinished read and leaves _pending invalid, so later frames return at
    // the check above and Initialize can start a new read.
    Loaded loaded = _pending.get();
    for (const auto& e : loaded.errors) Log::Error("Localisation: " + e);
    _locales = std::move(loaded.locales);
    _tables = std::move(loaded.tables);
    _warned.clear();
    _selected = -1;
    const std::string stored = SettingsStore::HasKey(kSelectedLocaleKey) ? SettingsStore::GetString(kSelectedLocaleKey) : "";
    // The stored choice is tried before the content's default. With locales en, de, fr, a stored
    // "fr" selects 2, and the pass for the default then ends at once because _selected is no
    // longer negative.
    for (const std::string& want : {stored, loaded.defaultCode}) {
        for (std::size_t i = 0; i < _locales.size() && _selected < 0; ++i)
            if (!want.empty() && _locales[i].code == want) _selected = int(i);
    }
    if (_selected < 0 && !_locales.empty()) _selected = 0;
    if (_locales.empty()) Log::Info("Localisation: no locales in this content; labels keep their own texts.");
    // This is set before the events fire, since LocalizedText::Refresh does nothing while
    // initialized() is false.
    _initialized = true;
    initializationCompleted.Invoke();
    if (const Locale* l = selectedLocale()) selectedLocaleChanged.Invoke(*l);
}

void Localization::ReadNow() {
    if (_pending.valid()) _pending.wait();  // a read waiting for its taker runs here
}

void Localization::BeginFrame() { CompleteInitialization(); }

void Localization::KeepRoom() { LocalizedText::KeepRoomForTexts(); }

const Locale* Localization::selectedLocale() const {
    return _selected >= 0 && _selected < int(_locales.size()) ? &_locales[std::size_t(_selected)] : nullptr;
}

bool Localization::SetSelectedLocale(int index) {
    if (index < 0 || index >= int(_locales.size())) {
        Log::Warning("Localisation: there is no locale number " + std::to_string(index) + ".");
        return false;
    }
    // The choice is stored even if the locale is already selected, so a locale that was only the
    // default becomes the player's own choice. Listeners are told only of a real change.
    SettingsStore::SetString(kSelectedLocaleKey, _locales[std::size_t(index)].code);
    if (index == _selected) return true;
    _selected = index;
    selectedLocaleChanged.Invoke(_locales[std::size_t(index)]);
    return true;
}

bool Localization::SetSelectedLocale(const std::string& code) {
    for (std::size_t i = 0; i < _locales.size(); ++i)
        if (_locales[i].code == code) return SetSelectedLocale(int(i));
    Log::Warning("Localisation: no locale \"" + code + "\".");
    return false;
}

bool Localization::HasString(const std::string& key) const {
    return _selected >= 0 && _tables[std::size_t(_selected)].count(key) > 0;
}

std::string Localization::GetString(const std::string& key) const { return StringFor(key); }

const std::string& Localization::StringFor(const std::string& key) const {
    if (_selected >= 0) {
        const auto& table = _tables[std::size_t(_selected)];
        if (auto it = table.find(key); it != table.end()) return it->second;
    }
    // insert reports true only for a new pair, which limits the warning to once. The locale number
    // is part of the pair, so the same key can warn again in another locale.
    if (_warned.insert({_selected, key}).second) {
        const Locale* l = selectedLocale();
        Log::Warning("Localisation: no text for \"" + key + "\" in " + (l ? l->code : std::string("any locale")) + ".");
    }
    return key;
}

// The pointer leads into _tables, so do not keep it across Reset or the completion of another
// read.
const std::unordered_map<std::string, std::string>* Localization::Table(const std::string& code) const {
    for (std::size_t i = 0; i < _locales.size(); ++i)
        if (_locales[i].code == code) return &_tables[i];
    return nullptr;
}

void Localization::Reset() {
    // The read is waited for before its future is dropped, so it cannot go on behind a reset
    // service. Its result and errors are discarded.
    if (_pending.valid()) _pending.wait();
    _pending = {};
    _initialized = false;
    _locales.clear();
    _tables.clear();
    _selected = -1;
    _warned.clear();
    initializationCompleted.Clear();
    selectedLocaleChanged.Clear();
}

namespace {
// Starting resets first, so old tables and listeners do not carry over, and joins the world before
// the read begins, because BeginFrame is what completes it. Stopping leaves the world before the
// state is cleared. The last function does the whole read in one call and so reports 1.0 straight
// away.
const bool installed = RegisterService({"localisation", 70,
    [](const ServiceContext&) {
        Localization::Get().Reset();
        World::Get().AddSystem(&Localization::Get());
        Localization::Get().Initialize();
    },
    [] {
        World::Get().RemoveSystem(&Localization::Get());
        Localization::Get().Reset();
    },
    [] {
        Localization::Get().ReadNow();
        return 1.0f;
    }});
}  // namespace

}  // namespace engine

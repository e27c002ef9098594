#pragma once
// The language the player chose, as the settings store keeps it (ProgressKeys::Language).
namespace game {

class StoredLanguage {
public:
    // Selects the stored language; before the tables are read, as soon as they are. A stored index
    // outside the tables is left alone.
    static void Apply();
};

}  // namespace game

#pragma once
// Every settings-store key the game reads or writes, in one table. Each key always holds one kind
// of value (noted beside it); code names keys only through this table.
#include <array>
#include <string>

namespace game {

struct ProgressKeys {
    // Progress.
    static constexpr const char* CurrentLevel = "CurrentLevel";        // int: scene index the next launch opens
    static constexpr const char* LevelsCompleted = "LevelsCompleted";  // int: levels won
    static constexpr const char* Coins = "Coins";                      // float: the player's coins
    // Costumes.
    static constexpr const char* PlayerID = "PlayerID";  // int: the equipped costume's id
    static constexpr const char* Costume1 = "Costume1";  // int 1: costume 0 bought
    static constexpr const char* Costume2 = "Costume2";  // int 1: costume 1 bought
    // Options.
    static constexpr const char* SFXOn = "SFX_On";                     // int 1/0
    static constexpr const char* MusicOn = "Music_On";                 // int 1/0
    static constexpr const char* MoveSensitivity = "MoveSensitivity";  // float: steering factor
    static constexpr const char* LegacySystem = "LegacySystem";        // int 1/0
    static constexpr const char* Language = "Language";                // int: position in the locale list
    // Comfort options.
    static constexpr const char* SliderOnLeft = "SliderOnLeft";    // int 1/0: steering slider on the left hand's side
    static constexpr const char* ReducedShake = "ReducedShake";    // int 1/0: less camera shake, no flashes
    static constexpr const char* LargerText = "LargerText";        // int 1/0: larger text
    // The item worn in each costume socket (int: 0 none, n the n-th item of the socket's list).
    static constexpr std::array<const char*, 6> SocketNames{"HAT", "ARM_R", "ARM_L", "BACK", "LEG_R", "LEG_L"};
    // Bought power-up upgrade levels (int), by power-up id.
    static std::string PowerUpAbilityLevel(int powerUpId) { return "PowerUp" + std::to_string(powerUpId) + "AbilityLevel"; }
    static std::string PowerUpTimeLevel(int powerUpId) { return "PowerUp" + std::to_string(powerUpId) + "TimeLevel"; }
    // The save-slot library's write markers (int), written by that library under its own names.
    static constexpr const char* DataReadWriteInProgress = "DATA_READ_WRITE_IN_PROGRESS";
    static constexpr const char* DataReadWriteSlot = "DATA_READ_WRITE_SLOT";

    static constexpr float DefaultMoveSensitivity = 0.7f;

    // Deletes every key, then writes the defaults a fresh player starts from.
    static void ResetAll();
};

}  // namespace game

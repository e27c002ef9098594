/*
 * Keeps the player's costumes: which are owned, which is worn and what they cost. The settings
 * store holds the lasting state, and costumeUnlocked is the working copy the checks read. Awake
 * merges the stored marks into that copy before Start may dress the rider, since dressing asks
 * IsOwned. Buying and wearing are separate steps that both go through PurchaseCostume.
 */
#include "run/PlayerData.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/SettingsStore.h"
#include "run/ILevelCast.h"
#include "run/IRunSound.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

namespace {
// The stored mark of ownership, for the two costumes the store sells.
const char* OwnershipKey(int id) {
    if (id == 0) return ProgressKeys::Costume1;
    if (id == 1) return ProgressKeys::Costume2;
    return nullptr;
}
}  // namespace

void PlayerData::CostumeOutfit::Describe(Schema<CostumeOutfit>& s) { s.Field("items", &CostumeOutfit::items); }

void PlayerData::Describe(Schema<PlayerData>& s) {
    s.Field("costumeCosts", &PlayerData::costumeCosts);
    s.Field("costumeUnlocked", &PlayerData::costumeUnlocked);
    s.Field("costumeOutfits", &PlayerData::costumeOutfits);
    s.Method("SetPlayerId", &PlayerData::SetPlayerId);
    s.Method("PurchaseCostume", &PlayerData::PurchaseCostume);
    s.Method("SetUpProgressKeys", &PlayerData::SetUpProgressKeys);
}
REGISTER_BEHAVIOUR(PlayerData);

void PlayerData::Awake() { RestoreOwnership(); }

void PlayerData::Start() {
    SetUpProgressKeys();
    DressWhenUndressed();
}

// After a fresh install or a data reset no socket holds a stored item: the equipped costume (the
// starting one, id 0) is put on again, so the rider and the portrait tell the same story.
void PlayerData::DressWhenUndressed() {
    // One stored socket is enough to count as dressed, even if its value is 0. SetPlayerId writes
    // the sockets, so after it has dressed the rider once later starts stop here.
    for (const char* socket : ProgressKeys::SocketNames)
        if (SettingsStore::HasKey(socket)) return;
    const int id = SettingsStore::GetInt(ProgressKeys::PlayerID);
    if (IsOwned(id)) SetPlayerId(id);
}

// Marks only add ownership: a costume unlocked in the scene data stays owned without a stored
// mark. Ids without a key keep the value they were set up with.
void PlayerData::RestoreOwnership() {
    for (int id = 0; id < static_cast<int>(costumeUnlocked.size()); ++id)
        if (const char* key = OwnershipKey(id); key && SettingsStore::GetInt(key) == 1) costumeUnlocked[static_cast<std::size_t>(id)] = true;
}

bool PlayerData::IsOwned(int id) const {
    return id >= 0 && id < static_cast<int>(costumeUnlocked.size()) && costumeUnlocked[static_cast<std::size_t>(id)];
}

// An id outside the list costs 0, which any balance covers, so PurchaseCostume checks the range
// itself before it asks for the price.
float PlayerData::Cost(int id) const {
    return id >= 0 && id < static_cast<int>(costumeCosts.size()) ? costumeCosts[static_cast<std::size_t>(id)] : 0.0f;
}

// The active scene becomes CurrentLevel, the one GameStartUp loads at the next launch, but only if
// the key exists already. LevelsCompleted is created at 0 and an existing count is left alone.
void PlayerData::SetUpProgressKeys() {
    if (SettingsStore::HasKey(ProgressKeys::CurrentLevel))
        SettingsStore::SetInt(ProgressKeys::CurrentLevel, SceneManager::Get().activeSceneIndex());
    if (!SettingsStore::HasKey(ProgressKeys::LevelsCompleted)) SettingsStore::SetInt(ProgressKeys::LevelsCompleted, 0);
}

// The id is stored even when no outfit belongs to it; the sockets then keep their items and nobody
// is dressed again.
void PlayerData::SetPlayerId(int value) {
    SettingsStore::SetInt(ProgressKeys::PlayerID, value);
    if (value < 0 || value >= static_cast<int>(costumeOutfits.size())) return;
    const std::vector<int>& items = costumeOutfits[static_cast<std::size_t>(value)].items;
    // Sockets beyond the outfit's items are set to 0, so nothing of the previous costume stays on.
    // An outfit of two items fills the first two sockets and clears the rest. This must come
    // before RedressCharacters, which works from the stored costume.
    for (std::size_t i = 0; i < ProgressKeys::SocketNames.size(); ++i)
        SettingsStore::SetInt(ProgressKeys::SocketNames[i], i < items.size() ? items[i] : 0);
    if (ILevelCast* cast = ILevelCast::current) cast->RedressCharacters();
}

// The first successful call buys and a later one wears. With 500 coins and a price of 300, the
// first call leaves 200 and marks the costume owned; the second finds it owned, takes no coins and
// equips it.
void PlayerData::PurchaseCostume(int id) {
    if (id < 0 || id >= static_cast<int>(costumeCosts.size()) || id >= static_cast<int>(costumeUnlocked.size())) {
        Log::Warning("PlayerData: there is no costume " + std::to_string(id) + " to buy.");
        return;
    }
    IRunSound* audio = ILevelCast::current ? ILevelCast::current->Sound() : nullptr;
    const float coins = SettingsStore::GetFloat(ProgressKeys::Coins);
    const float cost = Cost(id);
    if (coins >= cost && !IsOwned(id)) {
        SettingsStore::SetFloat(ProgressKeys::Coins, coins - cost);
        costumeUnlocked[static_cast<std::size_t>(id)] = true;
        if (const char* key = OwnershipKey(id)) {
            if (audio) audio->LandSFX();
            SettingsStore::SetInt(key, 1);
        }
    } else if (IsOwned(id)) {
        if (audio) audio->TrickSFX();
        SetPlayerId(id);
    } else if (audio) {
        audio->PlaySFX("Locked");
    }
}

}  // namespace game

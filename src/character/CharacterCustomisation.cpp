/*
 * Dresses the character from the item numbers kept in the settings, one number per socket. The
 * settings are the source of truth: the item list on the component sets how many sockets are
 * handled, and its numbers count only when the editor switch copies them into the settings at the
 * start. Each socket is emptied, its number looked up in the catalogue, and the part found there
 * attached.
 */
#include "character/CharacterCustomisation.h"

#include "character/CharacterMaster.h"
#include "character/CustomisationData.h"
#include "character/SocketManager.h"
#include "character/SocketTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "run/Game.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void CharacterCustomisation::Describe(Schema<CharacterCustomisation>& s) {
    s.Field("_socketTarget", &CharacterCustomisation::_socketTarget);
    s.Field("_changeItemThroughEditor", &CharacterCustomisation::_changeItemThroughEditor);
    s.Field("_itemsID", &CharacterCustomisation::_itemsID);
    s.Field("_data", &CharacterCustomisation::_data);
    s.Method("AttachNewItem", &CharacterCustomisation::AttachNewItem);
    s.Method("Redress", &CharacterCustomisation::Redress);
}
REGISTER_BEHAVIOUR(CharacterCustomisation);

// One name serves as both the socket's name and its settings key, and its position is the index
// used throughout. Reordering the list would change which catalogue parts an index stands for.
const std::array<const char*, 6>& CharacterCustomisation::_socketNames() { return ProgressKeys::SocketNames; }

void CharacterCustomisation::Start() {
    if (!_socketTarget)
        if (const Game* game = Game::instance.Get(); game && game->_player)
            _socketTarget = game->_player->gameObject()->GetComponentInChildren<SocketTarget>();
    if (!_socketTarget) Log::Warning("CharacterCustomisation: no SocketTarget on the character; the costume stays off.");
    // Every entry of _itemsID is used to index the socket names below, so a longer list has to be
    // cut first.
    if (_itemsID.size() > _socketNames().size()) {
        Log::Warning("CharacterCustomisation: more item numbers than sockets; the extra ones are left out.");
        _itemsID.resize(_socketNames().size());
    }
    // Must come before Redress, which reads the settings and not _itemsID. It overwrites the
    // player's saved choice on every start while the switch is on.
    if (_changeItemThroughEditor)
        for (std::size_t i = 0; i < _itemsID.size(); ++i) SettingsStore::SetInt(_socketNames()[i], _itemsID[i]);
    Redress();
}

void CharacterCustomisation::Redress() {
    // Only the length of _itemsID matters here: with four entries, sockets 4 and 5 are left as
    // they are.
    for (int index = 0; index < static_cast<int>(_itemsID.size()); ++index) AttachNewItem(index);
}

int CharacterCustomisation::GetCurrentItemForSocket(int index) const {
    // An index out of range answers 0, the same as a socket with nothing chosen.
    if (index < 0 || index >= static_cast<int>(_socketNames().size())) return 0;
    return SettingsStore::GetInt(_socketNames()[static_cast<std::size_t>(index)]);
}

void CharacterCustomisation::AttachNewItem(int index) {
    if (index < 0 || index >= static_cast<int>(_socketNames().size())) return;
    const char* socketName = _socketNames()[static_cast<std::size_t>(index)];
    // Cleared before the choice is looked at, so choosing 0 or an unknown item leaves the socket
    // empty and does not keep the old part on.
    SocketManager::ClearSocket(_socketTarget.Get(), socketName);
    _chosenItemID = GetCurrentItemForSocket(index);
    if (_chosenItemID == 0) return;
    const GameObject* part = _data ? _data->PartTemplate(index, _chosenItemID) : nullptr;
    if (!part) {
        // A number from an older catalogue, or a broken store: nothing to wear there.
        Log::Warning(std::string("CharacterCustomisation: no item ") + std::to_string(_chosenItemID) + " for socket " + socketName + ".");
        // The saved number is left alone, so the warning comes again at the next Redress until
        // another item is chosen.
        return;
    }
    Log::Info("Chosen Part : " + part->name);
    SocketManager::AttachObjectToSocket(part, _socketTarget.Get(), socketName);
}

}  // namespace game

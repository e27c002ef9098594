#pragma once
// The root behaviour of every track segment piece. Its exit type tells the generator which list the
// next segment comes from; it leaves play once the player is 20 units past it, and when the pool hands
// it out again it re-arms the coins that were collected.
#include <vector>

#include "engine/core/Behaviour.h"
#include "level/IPooledObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class Game;
class CharacterMaster;
class Interactable;

enum class EntryType { LEFT = 0, MIDDLE = 1, RIGHT = 2, LEFTRIGHT = 3, RAMP = 4, EMPTY = 5 };
enum class ExitType { LEFT = 0, MIDDLE = 1, RIGHT = 2, LEFTRIGHT = 3, RAMP = 4, EMPTY = 5 };

class LevelSegment : public engine::Behaviour, public IPooledObject {
public:
    static void Describe(engine::Schema<LevelSegment>& s);

    // How far behind the player a segment may fall before it leaves play.
    static constexpr float kBehindDistance = 20.0f;

    engine::Ref<Game> _game;
    engine::Ref<CharacterMaster> _player;
    // Descriptive for level authors; the generator reads only the exit.
    EntryType entryType = EntryType::MIDDLE;
    ExitType exitType = ExitType::MIDDLE;
    // The pickups under the "Collectables" children, in child order.
    std::vector<engine::Ref<Interactable>> collectables;

    void OnObjectSpawn() override;

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game

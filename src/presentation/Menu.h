#pragma once
// The in-level menus' common operations (pause, options, end screens), bound to buttons by name in
// the scene data. Scene loads go through the level's LoadingHandler (the one Game found), or this
// scene's own where the scene has no Game (the main menu).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class LoadingHandler;

class Menu : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Menu>& s);

    void OpenMenu(engine::GameObject* menuToOpen);
    // The scene data's form: the object's name (or path) among the loaded scenes' objects.
    void OpenMenuNamed(const std::string& menuToOpen);
    void CloseCurrentMenu();
    void ResumeGame();
    void LoadNextLevel();
    void RestartCurrentLevel();
    void ReturnToMainMenu();

protected:
    LoadingHandler* Handler() const;
};

}  // namespace game

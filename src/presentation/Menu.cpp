/*
 * Carries out the menu buttons' commands: showing and hiding menu objects, resuming play and
 * loading scenes. The three load commands go through Handler, which picks the LoadingHandler, and
 * do nothing when it finds none.
 */
#include "presentation/Menu.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"
#include "run/LoadingHandler.h"
#include "run/PauseManager.h"

namespace game {

using namespace engine;

void Menu::Describe(Schema<Menu>& s) {
    // The scene data's "OpenMenu" reaches the form that takes a name, not the C++ method OpenMenu.
    s.Method("OpenMenu", &Menu::OpenMenuNamed);
    s.Method("CloseCurrentMenu", &Menu::CloseCurrentMenu);
    s.Method("ResumeGame", &Menu::ResumeGame);
    s.Method("LoadNextLevel", &Menu::LoadNextLevel);
    s.Method("RestartCurrentLevel", &Menu::RestartCurrentLevel);
    s.Method("ReturnToMainMenu", &Menu::ReturnToMainMenu);
}
REGISTER_BEHAVIOUR(Menu);

void Menu::OpenMenu(GameObject* menuToOpen) {
    if (menuToOpen) menuToOpen->SetActive(true);
}

void Menu::OpenMenuNamed(const std::string& menuToOpen) {
    GameObject* target = nullptr;
    // Menus are usually inactive siblings, which a scene-wide search does not see.
    if (Transform* parent = gameObject()->transform()->parent())
        if (Transform* t = parent->Find(menuToOpen)) target = t->gameObject();
    // Coming second, this lets a menu under the same parent win over an object of that name
    // elsewhere.
    if (!target) target = GameObject::Find(menuToOpen);
    if (!target) Log::Warning("Menu: no menu named " + menuToOpen + " to open.");
    // A null target may be passed on, since OpenMenu ignores it.
    OpenMenu(target);
}

void Menu::CloseCurrentMenu() { gameObject()->SetActive(false); }

void Menu::ResumeGame() {
    Game* game = Game::instance.Get();
    // The call is a toggle, so this method belongs on a menu shown while the game is paused.
    if (game && game->pauseManager) game->pauseManager->TogglePause();
}

LoadingHandler* Menu::Handler() const {
    // A handler already marked for destruction is passed over, since it may be gone before a load
    // it started is done.
    if (LoadingHandler* h = Game::_loadingHandler.Get(); h && !h->IsDestroyRequested()) return h;
    if (LoadingHandler* own = LoadingHandler::InScene(gameObject()->scene())) return own;
    Log::Warning("Menu: the scene has no LoadingHandler; nothing is loaded.");
    return nullptr;
}

void Menu::LoadNextLevel() {
    if (LoadingHandler* h = Handler()) h->LoadNextLevel();
}

void Menu::RestartCurrentLevel() {
    if (LoadingHandler* h = Handler()) h->RestartLevel();
}

void Menu::ReturnToMainMenu() {
    if (LoadingHandler* h = Handler()) h->LoadLevel(LoadingHandler::kMainMenuIndex);
}

}  // namespace game

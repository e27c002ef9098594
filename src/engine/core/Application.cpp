/*
 * Keeps the data path and a quit flag for the whole process; Quit merely sets the flag, which
 * quitRequested reports until ResetQuit clears it.
 */
#include "engine/core/Application.h"

namespace engine {

namespace {
std::string dataPath = ".";
bool quit = false;
}  // namespace

Event<bool> Application::focusChanged;

std::string Application::version() { return PD_VERSION; }
const std::string& Application::persistentDataPath() { return dataPath; }
void Application::SetPersistentDataPath(const std::string& path) { dataPath = path; }
void Application::Quit() { quit = true; }
bool Application::quitRequested() { return quit; }
void Application::ResetQuit() { quit = false; }

}  // namespace engine

/*
 * Passes the configured size to Screen and succeeds, having no device to open.
 */
#include "engine/platform/headless/HeadlessBackend.h"

#include "engine/platform/Screen.h"

namespace engine {

bool HeadlessBackend::Init(const PlatformConfig& config) {
    Screen::SetSize(config.width, config.height);
    return true;
}

}  // namespace engine

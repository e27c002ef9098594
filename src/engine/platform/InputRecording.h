#pragma once
// Input recordings: {"size": [w, h], "events": [{"frame": 5, "pointer": "down", "x": 270, "y": 480},
// {"frame": 30, "key": "back"}]}. Positions in screen pixels, origin bottom-left. A replay feeds the
// events of each frame before that frame runs; a recorder writes what the player did.
#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Math.h"

namespace engine {

struct InputEvent {
    long frame = 0;
    enum class Kind { Down, Move, Up, Back } kind = Kind::Down;
    vec2 position{0.0f};
};

class InputRecording {
public:
    // Throws ContentError with the file and the event index on a bad file.
    static InputRecording Load(const std::string& path);
    static InputRecording Parse(JsonView doc, const std::string& name);
    bool Save(const std::string& path) const;

    // Feeds the events of this frame to Input.
    void Feed(long frame);
    void Add(const InputEvent& e) { events.push_back(e); }
    long lastFrame() const { return events.empty() ? 0 : events.back().frame; }

    int width = 540, height = 960;
    std::vector<InputEvent> events;

private:
    std::size_t _next = 0;
};

}  // namespace engine

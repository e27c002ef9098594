/*
 * Converts input recordings between JSON and a list of events, and replays that list into Input.
 * Loading reads the text, checks each event and sorts the list by frame; Feed then walks it with a
 * cursor that only moves forward. A replay calls Feed with rising frame numbers, before
 * Input::BeginFrame publishes that frame's state.
 */
#include "engine/platform/InputRecording.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/ContentJson.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Input.h"

namespace engine {

namespace {
json RecordingToJson(const InputRecording& recording) {
    json events = json::array();
    for (const auto& e : recording.events) {
        // A back event carries no position, so it is written with its frame and key alone.
        if (e.kind == InputEvent::Kind::Back) {
            events.push_back({{"frame", e.frame}, {"key", "back"}});
            continue;
        }
        const char* kind = e.kind == InputEvent::Kind::Down ? "down" : e.kind == InputEvent::Kind::Move ? "move" : "up";
        events.push_back({{"frame", e.frame}, {"pointer", kind}, {"x", e.position.x}, {"y", e.position.y}});
    }
    return {{"size", {recording.width, recording.height}}, {"events", events}};
}
}  // namespace

InputRecording InputRecording::Load(const std::string& path) {
    auto text = fs::ReadFile(path);
    if (!text) throw ContentError(path + ": cannot open the input recording");
    const json doc = ParseContentJson(*text, path);
    try {
        return Parse(doc, path);
    } catch (const json::exception& e) {
        throw ContentError(path + ": " + e.what());
    }
}

InputRecording InputRecording::Parse(JsonView view, const std::string& name) {
    const json& doc = Unwrap(view);
    InputRecording r;
    // Throws on each call, so the code after a failed check never runs and later lines may rely on
    // what was tested.
    auto fail = [&](const std::string& where, const std::string& expected, const json& got) {
        throw ContentError(name + ": " + where + ": expected " + expected + ", got " + DescribeJson(got));
    };
    if (!doc.is_object()) fail("top level", "an object with \"events\"", doc);
    // Size is optional: without it the recording keeps the default 540 by 960.
    if (doc.contains("size")) {
        const json& s = doc["size"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer()) fail("field \"size\"", "[width, height]", s);
        r.width = s[0].get<int>();
        r.height = s[1].get<int>();
    }
    if (!doc.contains("events") || !doc["events"].is_array()) fail("field \"events\"", "a list", JsonMember(doc, "events"));
    const json& events = doc["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        const std::string where = "event " + std::to_string(i);
        // The order of the tests matters: the type and the key's presence are settled before the
        // value is read.
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long>() < 0)
            fail(where, "an object with a frame number", e);
        InputEvent ev;
        ev.frame = e["frame"].get<long>();
        // An event holding both fields is read as a key, and its pointer is ignored.
        if (e.contains("key")) {
            if (e["key"] != "back") fail(where + ", field \"key\"", "\"back\"", e["key"]);
            ev.kind = InputEvent::Kind::Back;
        } else if (e.contains("pointer")) {
            const json& p = e["pointer"];
            if (p == "down") ev.kind = InputEvent::Kind::Down;
            else if (p == "move") ev.kind = InputEvent::Kind::Move;
            else if (p == "up") ev.kind = InputEvent::Kind::Up;
            else fail(where + ", field \"pointer\"", "down, move or up", p);
            if (!e.contains("x") || !e["x"].is_number() || !e.contains("y") || !e["y"].is_number())
                fail(where, "numbers \"x\" and \"y\"", e);
            ev.position = {e["x"].get<float>(), e["y"].get<float>()};
        } else {
            fail(where, "\"pointer\" or \"key\"", e);
        }
        r.events.push_back(ev);
    }
    // Stable, so events of one frame keep their file order: a down and an up both on frame 5 must
    // not swap.
    std::stable_sort(r.events.begin(), r.events.end(), [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return r;
}

bool InputRecording::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << RecordingToJson(*this).dump(1) << '\n';
    // A failed open also leaves the stream in a failed state, so this one test covers it.
    return static_cast<bool>(out);
}

// Needs events in frame order, which Parse ensures and Add leaves to its caller. Events of skipped
// frames are delivered late rather than lost: with events on frames 5, 5 and 9, Feed(7) sends the
// first two and Feed(9) the last.
void InputRecording::Feed(long frame) {
    while (_next < events.size() && events[_next].frame <= frame) {
        const InputEvent& e = events[_next++];
        switch (e.kind) {
            case InputEvent::Kind::Down: Input::PointerDown(e.position); break;
            case InputEvent::Kind::Move: Input::PointerMove(e.position); break;
            case InputEvent::Kind::Up: Input::PointerUp(e.position); break;
            case InputEvent::Kind::Back: Input::BackKey(); break;
        }
    }
}

}  // namespace engine

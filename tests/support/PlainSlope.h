#pragma once
// A plain practice slope made from the shipped tutorial: the same ground, barriers and scenery,
// without the tutorial's dialogue, lessons, course and goal. Tests that need an empty slope to
// steer, jump, pause and crash on play it.
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

inline nlohmann::json PlainSlope(nlohmann::json tutorial, const std::string& name) {
    using nlohmann::json;
    tutorial["name"] = name;
    json kept = json::array();
    for (json& o : tutorial["objects"]) {
        const std::string objectName = o.value("name", "");
        if (objectName == "IntroDialogue" || objectName == "TutorialCanvas" || objectName == "WinCutscene") continue;
        if (objectName == "Game") o["components"][0]["fields"]["HasIntroDialogue"] = false;
        if (objectName == "Level") {
            json scenery = json::array();
            for (const json& c : o["children"]) {
                const std::string templ = c.value("template", "");
                if (templ.rfind("templates/models/", 0) == 0 && c.value("name", "") != "Ramp") scenery.push_back(c);
            }
            o["children"] = scenery;
        }
        kept.push_back(o);
    }
    tutorial["objects"] = kept;
    return tutorial;
}

}  // namespace testsupport

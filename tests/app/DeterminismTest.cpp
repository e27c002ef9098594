/*
 * Runs the app headless on a fixture scene and compares whole frame traces as text: two runs with
 * one seed must match byte for byte, and a third with another seed must differ. Wanderer draws
 * random numbers for its steps, its spawn interval and the lifetime of its copies, and a trace
 * writer adds the wanderers' positions, so a draw that differs shows up in the text.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Wanders about at random and now and then leaves a copy of itself that fades after a while:
// every random draw and every object count reaches the trace.
class Wanderer : public Behaviour {
public:
    static void Describe(Schema<Wanderer>& s) {
        s.Field("speed", &Wanderer::speed);
        s.Method("Spawn", &Wanderer::Spawn);
    }
    float speed = 1.0f;
    bool isCopy = false;
    vec3 heading{0.0f};

    void Start() override {
        if (!isCopy) InvokeRepeating("Spawn", 0.5f, Random::Range(0.3f, 0.9f));
    }
    void FixedUpdate() override {
        // The draws push a velocity that carries over from step to step, hence one fixedDeltaTime
        // here and another in the Translate. The y part stays 0, so heading moves the object only
        // in the x and z that the trace records.
        heading += vec3(Random::Range(-1.0f, 1.0f), 0, Random::Range(-1.0f, 1.0f)) * Time::fixedDeltaTime;
        transform()->Translate(heading * speed * Time::fixedDeltaTime, true);
    }
    void Spawn() {
        GameObject* copy = Instantiate(gameObject(), transform()->position(), quat(1, 0, 0, 0));
        // Start reads this flag, so it has to be set before the copy's Start runs; otherwise
        // copies would spawn copies of their own.
        copy->GetComponent<Wanderer>()->isCopy = true;
        Destroy(copy, Random::Range(0.5f, 2.0f));
    }
};
REGISTER_BEHAVIOUR(Wanderer);

std::string RunAndTrace(unsigned long long seed, const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_determinism_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The writer is added before RunApp and removed after it, so each run has exactly one.
    // Positions go in the order the search returns them, so a changed order fails the comparison
    // too.
    Trace::AddWriter("wanderers", [](json& line) {
        json positions = json::array();
        for (auto* w : FindObjectsOfType<Wanderer>()) {
            const vec3 p = w->transform()->position();
            positions.push_back({p.x, p.z});
        }
        line["wanderers"] = positions;
    });
    app::Options o;
    o.headless = true;
    o.contentDir = PD_FIXTURES "/app";
    o.dataDir = (dir / "data").string();
    o.trace = (dir / "trace.jsonl").string();
    o.frames = 600;
    o.seed = seed;
    EXPECT_EQ(app::RunApp(o), 0);
    Trace::RemoveWriter("wanderers");
    std::ifstream in(o.trace);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Determinism, SameSeedGivesTheSameTraceFor600Frames) {
    const std::string a = RunAndTrace(7, "a");
    const std::string b = RunAndTrace(7, "b");
    const std::string c = RunAndTrace(8, "c");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 600);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "the seed reaches the behaviours";
    // The herd spawned and removed copies: the object count moved during the run.
    EXPECT_NE(a.find("\"scene\":\"Meadow\""), std::string::npos);
    const json first = json::parse(a.substr(0, a.find('\n')));
    EXPECT_EQ(first["objects"], 10);  // ground, herd, four wanderers with a hat each
    bool grew = false;
    std::istringstream lines(a);
    // One line above the starting 10 is enough to show that Spawn ran, so the equal traces do
    // cover spawning.
    for (std::string line; std::getline(lines, line);)
        if (json::parse(line)["objects"].get<int>() > 10) grew = true;
    EXPECT_TRUE(grew);
}

}  // namespace

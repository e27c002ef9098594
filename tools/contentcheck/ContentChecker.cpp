/*
 * Checks game content for mistakes a player would meet and gathers them as a list of problems.
 * Each scene's JSON is loaded into a tree of placed objects, and the rule methods walk that tree,
 * adding to the shared problem list. Scenes with a level generator are judged through their pools,
 * whose segment templates are loaded and ridden one by one; scenes that move a level without a
 * generator are ridden as one piece. A set of segments already done lasts across scenes, so the
 * full run has to empty it first and the problem list between scenes.
 */
#include "contentcheck/ContentChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "contentcheck/FairLine.h"
#include "contentcheck/FairnessFigures.h"
#include "contentcheck/SlopeLayout.h"

namespace contentcheck {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Segments are laid out around their own origin, so a ride through one runs from z = -8.25 to z =
// 8.25.
constexpr float kSegmentHalfLength = 8.25f;  // LevelGenerator::kSegmentLength / 2

// The pattern may use one or two float conversions: both values are passed every time, and printf
// ignores a surplus one. Text past 159 characters is cut off, so long names are appended outside
// this call.
std::string Format(const char* pattern, float a, float b = 0.0f) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// The lane a segment's entry or exit names, as a range across the track.
struct Lane {
    // Both ends belong to the lane. They are places for the rider's centre, not its sides.
    float min, max;
};
// Takes the rider's half width off the track, so w is the furthest out its centre can be.
// LEFTRIGHT gives two lanes with the middle left out; a kind not named here gets the whole width.
std::vector<Lane> LanesOf(const std::string& kind) {
    const float w = FairnessFigures::segmentTrackHalfWidth - FairnessFigures::riderHalfWidth, e = FairnessFigures::laneEdge;
    if (kind == "LEFT") return {{-w, -e}};
    if (kind == "MIDDLE") return {{-e, e}};
    if (kind == "RIGHT") return {{e, w}};
    if (kind == "LEFTRIGHT") return {{-w, -e}, {e, w}};
    return {{-w, w}};  // RAMP and EMPTY: anywhere across
}

// Accepts a kind as text or as an index into the names, so 4 gives RAMP, while 7 or -1 falls back
// to LEFT. Text is returned as it stands, and an unknown word then fails the entry comparison in
// SegmentRules. The order of the names is part of the content format.
std::string KindName(const json& value) {
    static const char* names[] = {"LEFT", "MIDDLE", "RIGHT", "LEFTRIGHT", "RAMP", "EMPTY"};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 6) return names[value.get<int>()];
    return "LEFT";  // the field's default
}

// Which entry a segment of each pool list must have: the exit kinds the generator follows with it.
// A segment of the list is entered from wherever the exits that lead to it leave the rider.
struct ListRule {
    const char* list;
    std::vector<std::string> entries;
    std::vector<std::string> ledFrom;  // exit kinds after which the generator takes this list
    bool rampExit;                     // segments of the list end at a ramp
};
// Built once and kept for the program's life, so SegmentRules can hold a pointer into it. Entry
// and ledFrom differ on purpose: a middle segment declares MIDDLE, yet may follow an EMPTY exit,
// which leaves the rider anywhere across.
const std::vector<ListRule>& ListRules() {
    static const std::vector<ListRule> rules = {
        {"leftSegmentPools", {"LEFT"}, {"LEFT"}, false},
        {"middleSegmentPools", {"MIDDLE"}, {"MIDDLE", "EMPTY"}, false},
        {"rightSegmentPools", {"RIGHT"}, {"RIGHT"}, false},
        {"leftRightSegmentPools", {"LEFTRIGHT"}, {"LEFTRIGHT"}, false},
        {"rampSegmentPools", {"MIDDLE"}, {"MIDDLE"}, true},
        {"emptySegmentPools", {"EMPTY"}, {"RAMP"}, false},
    };
    return rules;
}

}  // namespace

ContentChecker::ContentChecker(std::vector<fs::path> roots) : _roots(std::move(roots)) {}

// With a null place the problem gets a zero position and a cleared flag, so a reader can tell "no
// position" from a real spot at the origin.
void ContentChecker::Report(const std::string& file, const std::string& object, const glm::vec3* place, const std::string& rule,
                            const std::string& message) {
    Problem p{file, object, place ? *place : glm::vec3(0.0f), place != nullptr, rule, message};
    _problems.push_back(p);
}

// Each scene's result is copied into a separate list, because CheckScene returns everything
// gathered so far. Without the clearing after each scene, the first scene's problems would come
// back again with the second's.
std::vector<Problem> ContentChecker::CheckAll() {
    _problems.clear();
    _segmentsDone.clear();
    ContentTree tree(_roots, _problems);
    const json* list = tree.Read("scenes.json");
    if (!list || !list->contains("scenes") || !(*list)["scenes"].is_array()) {
        Report("scenes.json", "", nullptr, "missing-file", "no scene list (\"scenes\": [...])");
        return _problems;
    }
    std::vector<Problem> all;
    for (const json& name : (*list)["scenes"]) {
        if (!name.is_string()) continue;
        for (const Problem& p : CheckScene(name.get<std::string>())) all.push_back(p);
        _problems.clear();
    }
    _problems = all;
    return _problems;
}

// Adds to the problems and finished segments already held and clears neither; a caller that wants
// one scene's problems alone starts from an empty list, as CheckAll arranges.
std::vector<Problem> ContentChecker::CheckScene(const std::string& name) {
    ContentTree tree(_roots, _problems);
    if (tree.Load("scenes/" + name + ".json")) SceneRules(tree);
    return _problems;
}

// The speeds must be known before the pools are examined, since they decide how late a reveal is,
// so the object loop runs to its end first. Fields a mover leaves out keep the defaults. With a
// generator the slope is put together from segments, so there is no single line through the scene
// to ride.
void ContentChecker::SceneRules(ContentTree& tree) {
    PickupRules(tree);
    LocaleAndClipRules(tree);
    Speeds speeds;
    bool mover = false, generator = false;
    for (const PlacedObject& o : tree.objects()) {
        if (const json* m = o.Component("LevelMover")) {
            mover = true;
            const json& f = FieldsOf(m);
            speeds.base = f.value("baseLevelMoveStep", speeds.base);
            speeds.top = f.value("maxLevelMoveSpeed", speeds.top);
        }
        if (o.Component("LevelGenerator")) generator = true;
    }
    PoolRules(tree, speeds);
    if (mover && !generator) LevelLine(tree);
}

// Used for whole scenes and for single segments alike. A pickup inside two overlapping hazards is
// reported once for each.
void ContentChecker::PickupRules(const ContentTree& tree) {
    const SlopeLayout layout(tree, 10.0f, 20.0f);
    for (const SlopeLayout::Point& p : layout.pickups) {
        for (const SlopeLayout::Box& h : layout.hazards)
            if (h.Contains(p.at)) Report(tree.file(), p.name, &p.at, "pickup-in-hazard", "sits inside the hazard " + h.name);
        for (const SlopeLayout::Box& b : layout.barriers)
            if (b.Contains(p.at)) Report(tree.file(), p.name, &p.at, "pickup-in-barrier", "sits inside the barrier " + b.name);
    }
}

// The cache is shared by all checkers in the process, so its key joins the last content root with
// the locale code; two content trees with the same locale stay apart. A table that cannot be read
// leaves an empty set, which makes each key looked up in it count as missing. At least one root is
// required.
const std::set<std::string>& ContentChecker::LocaleKeys(const std::string& code) {
    static std::map<std::string, std::set<std::string>> cache;
    auto [it, fresh] = cache.try_emplace(fs::weakly_canonical(_roots.back()).string() + "|" + code);
    if (fresh) {
        std::vector<Problem> ignored;
        ContentTree reader(_roots, ignored);
        if (const json* table = reader.Read("locales/" + code + ".json"); table && table->contains("strings"))
            for (const auto& [key, text] : (*table)["strings"].items()) it->second.insert(key);
    }
    return it->second;
}

// The shared tables are read through a reader whose own problems are dropped, or a missing table
// would be reported again for each scene and segment. Without a locale index no keys are checked;
// without the audio template each named track is reported.
void ContentChecker::LocaleAndClipRules(const ContentTree& tree) {
    std::vector<Problem> ignored;
    ContentTree reader(_roots, ignored);
    std::vector<std::string> locales;
    if (const json* index = reader.Read("locales/index.json"); index && index->contains("locales"))
        for (const json& code : (*index)["locales"])
            if (code.is_string()) locales.push_back(code.get<std::string>());
    // Music a level names must be a track the audio manager knows.
    std::set<std::string> music;
    if (const json* audio = reader.Read("templates/AudioManager.json"); audio && audio->contains("components"))
        for (const json& c : (*audio)["components"])
            if (c.value("type", "") == "AudioManager" && FieldsOf(&c).contains("_music"))
                for (const json& track : FieldsOf(&c)["_music"]) music.insert(track.value("trackName", ""));
    for (const PlacedObject& o : tree.objects()) {
        if (const json* text = o.Component("LocalizedText")) {
            const std::string key = FieldsOf(text).value("key", "");
            for (const std::string& code : locales)
                if (!key.empty() && !LocaleKeys(code).count(key))
                    Report(tree.file(), o.path, nullptr, "missing-locale-key", "names the text key \"" + key + "\", missing from locales/" + code + ".json");
        }
        for (const json& c : o.components)
            for (const char* field : {"musicTrack", "_musicTrack"})
                if (FieldsOf(&c).contains(field) && FieldsOf(&c)[field].is_string()) {
                    const std::string track = FieldsOf(&c)[field].get<std::string>();
                    if (!track.empty() && !music.count(track))
                        Report(tree.file(), o.path + ":" + c.value("type", ""), nullptr, "missing-clip",
                               "names the music \"" + track + "\", which the audio manager does not have");
                }
    }
}

// Works in two passes: tags from all poolers are gathered before a generator's lists are compared
// with them, so the two components may sit on different objects in either order. Segments are
// checked last.
void ContentChecker::PoolRules(const ContentTree& tree, const Speeds& speeds) {
    std::set<std::string> tags;
    std::vector<std::pair<std::string, std::string>> segments;  // template, list
    for (const PlacedObject& o : tree.objects()) {
        const json* pooler = o.Component("ObjectPooler");
        if (!pooler) continue;
        for (const auto& [list, pools] : FieldsOf(pooler).items()) {
            if (!pools.is_array()) continue;
            for (const json& pool : pools) {
                const std::string tag = pool.value("tag", "");
                tags.insert(tag);
                // A pool without a size counts as size 0 and is reported too. Its tag is still
                // known, so the generator's lists do not raise a second problem for it.
                if (pool.value("size", 0) <= 0) Report(tree.file(), o.path + ":ObjectPooler", nullptr, "empty-pool", "the pool \"" + tag + "\" holds nothing");
                if (pool.contains("templateObject") && pool["templateObject"].is_object() && pool["templateObject"].contains("template"))
                    segments.emplace_back(pool["templateObject"]["template"].get<std::string>(), list);
            }
        }
    }
    for (const PlacedObject& o : tree.objects()) {
        const json* generator = o.Component("LevelGenerator");
        if (!generator) continue;
        for (const auto& [field, value] : FieldsOf(generator).items()) {
            // The length test comes first because subtracting 10 from a shorter name's unsigned
            // size would wrap round. A name of 14 letters is compared from index 4.
            if (field.size() < 10 || field.compare(field.size() - 10, 10, "StringList") != 0 || !value.is_array()) continue;
            for (const json& tag : value)
                if (tag.is_string() && !tags.count(tag.get<std::string>()))
                    Report(tree.file(), o.path + ":LevelGenerator", nullptr, "tag-without-pool",
                           "the list " + field + " names the tag \"" + tag.get<std::string>() + "\", which has no pool");
        }
    }
    for (const auto& [templatePath, list] : segments)
        for (const ListRule& rule : ListRules())
            if (list == rule.list) SegmentRules(templatePath, list, speeds);
}

// Expects a list that ListRules knows, which PoolRules makes sure of; otherwise the rule pointer
// would stay null and be followed below.
void ContentChecker::SegmentRules(const std::string& templatePath, const std::string& list, const Speeds& speeds) {
    // The key holds the list as well as the template, because a template used in two lists must
    // meet both lists' rules. A repeat under the same list is skipped, even from another scene, so
    // the speeds of the first scene to name it are the ones used.
    if (!_segmentsDone.insert(templatePath + "|" + list).second) return;
    ContentTree tree(_roots, _problems);
    const std::string file = templatePath + ".json";
    if (!tree.Exists(file) || !tree.Load(file)) return;  // reported where the pool names it
    const ListRule* rule = nullptr;
    for (const ListRule& r : ListRules())
        if (list == r.list) rule = &r;
    // The component is looked for on the template's first object, not on its children.
    const json* segment = tree.objects().empty() ? nullptr : tree.objects().front().Component("LevelSegment");
    if (!segment) {
        Report(file, tree.objects().empty() ? "" : tree.objects().front().path, nullptr, "segment-kind", "is in " + list + " but has no LevelSegment");
        return;
    }
    const std::string entry = KindName(FieldsOf(segment).value("entryType", json("LEFT")));
    const std::string exit = KindName(FieldsOf(segment).value("exitType", json("LEFT")));
    const std::string root = tree.objects().front().path;
    if (std::find(rule->entries.begin(), rule->entries.end(), entry) == rule->entries.end())
        Report(file, root, nullptr, "segment-kind", "is in " + list + " but its entry is " + entry + " (expected " + rule->entries.front() + ")");
    // Works both ways: a list that must end at a ramp needs a RAMP exit, and the other lists must
    // not have one.
    if (rule->rampExit != (exit == "RAMP"))
        Report(file, root, nullptr, "segment-kind",
               rule->rampExit ? "is in " + list + " but its exit is " + exit + " (expected RAMP)"
                              : "is in " + list + " but its exit is RAMP, which only ramp segments have");
    PickupRules(tree);
    LocaleAndClipRules(tree);

    const SlopeLayout layout(tree, speeds.base, speeds.top);
    for (const SlopeLayout::LateReveal& late : layout.lateReveals)
        Report(file, late.name, &late.at, "late-reveal",
               Format("appears only %.1f units before it can be met; a rider needs %.1f to react", late.distance, FairnessFigures::reactionDistance));
    // The same width LanesOf uses, so each starting x taken from a lane lies within the line's
    // bounds.
    const float w = FairnessFigures::segmentTrackHalfWidth - FairnessFigures::riderHalfWidth;
    FairLine line(-w, w);
    for (const FairLine::Blocker& b : layout.blockers) line.Add(b);
    for (const FairLine::Ramp& r : layout.ramps) line.Add(r);
    const std::vector<Lane> exits = LanesOf(exit);
    // From wherever the rider can come in, a line must stay open to the segment's end.
    std::vector<Lane> starts;
    for (const std::string& kind : rule->ledFrom)
        for (const Lane& lane : LanesOf(kind)) starts.push_back(lane);
    // Tries starts half a unit apart: a lane from 1 to 2 gives 1, 1.5 and 2. The small allowance
    // keeps rounding in the repeated additions from losing the last one. The first shut start ends
    // the whole check, so one obstacle does not yield a row of near-identical problems.
    for (const Lane& lane : starts)
        for (float x = lane.min; x <= lane.max + 1e-3f; x += 0.5f) {
            const FairLine::Result r = line.Ride(x, -kSegmentHalfLength, kSegmentHalfLength);
            if (r.open) continue;
            const glm::vec3 at(x, 0.0f, r.blockedAt);
            Report(file, r.blockedBy.empty() ? root : r.blockedBy, &at, "open-line",
                   Format("no open line from the entry at x = %.2f: every way is shut at z = %.2f", x, r.blockedAt));
            return;
        }
    // From its own entry lane the rider must be able to reach the lane its exit names.
    for (const Lane& lane : LanesOf(entry))
        for (float x = lane.min; x <= lane.max + 1e-3f; x += 0.5f) {
            // Here the starts come from the segment's declared entry, not from the exits that lead
            // to it. Reaching one exit lane is enough, so a LEFTRIGHT exit is satisfied by either
            // side.
            const FairLine::Result r = line.Ride(x, -kSegmentHalfLength, kSegmentHalfLength);
            bool reached = false;
            for (const Lane& e : exits) reached = reached || FairLine::Reaches(r, e.min, e.max);
            if (reached) continue;
            const glm::vec3 at(x, 0.0f, -kSegmentHalfLength);
            Report(file, root, &at, "entry-exit", Format("from the entry at x = %.2f no line reaches its exit lane", x) + " (" + exit + ")");
            return;
        }
}

// Rides a level laid out in one piece from x = 0, z = 0 to its goal, or to the far edge of its
// ground when it has no goal.
void ContentChecker::LevelLine(const ContentTree& tree) {
    Speeds speeds;
    for (const PlacedObject& o : tree.objects())
        if (const json* m = o.Component("LevelMover")) {
            speeds.base = FieldsOf(m).value("baseLevelMoveStep", speeds.base);
            speeds.top = FieldsOf(m).value("maxLevelMoveSpeed", speeds.top);
        }
    const SlopeLayout layout(tree, speeds.base, speeds.top);
    for (const SlopeLayout::LateReveal& late : layout.lateReveals)
        Report(tree.file(), late.name, &late.at, "late-reveal",
               Format("appears only %.1f units before it can be met; a rider needs %.1f to react", late.distance, FairnessFigures::reactionDistance));
    // The track: between the innermost barriers, or the ground's width without any.
    float lo = -1e9f, hi = 1e9f, end = 0.0f;
    // A barrier's centre decides its side, and the innermost face wins: left barriers ending at x
    // = -6 and x = -5 give a left edge of -5.
    for (const SlopeLayout::Box& b : layout.barriers) {
        if (0.5f * (b.min.x + b.max.x) < 0.0f) lo = std::max(lo, b.max.x);
        else hi = std::min(hi, b.min.x);
    }
    // An edge still at its huge starting value had no barrier, so the first ground box fills it
    // in. The furthest ground also sets the end of the ride.
    for (const SlopeLayout::Box& g : layout.grounds) {
        if (lo < -1e8f) lo = g.min.x;
        if (hi > 1e8f) hi = g.max.x;
        end = std::max(end, g.max.z);
    }
    if (lo < -1e8f || hi > 1e8f) {
        Report(tree.file(), "", nullptr, "open-line", "has no ground on the \"Ground\" layer to ride on");
        return;
    }
    if (layout.hasGoal) end = layout.goal.z;
    // Hazards wholly behind the start are passed over, but one reaching across it counts: from z =
    // -1 to z = 2 it is reported at -1.0 units. Its place across the track plays no part.
    for (const SlopeLayout::Box& h : layout.hazards)
        if (h.max.z > 0.0f && h.min.z < FairnessFigures::reactionDistance) {
            const glm::vec3 at = 0.5f * (h.min + h.max);
            Report(tree.file(), h.name, &at, "late-reveal",
                   Format("stands %.1f units ahead of the start; a rider needs %.1f to react", h.min.z, FairnessFigures::reactionDistance));
        }
    // Both edges move in by the rider's half width, so the rider can be treated as a point: a
    // track from -6 to 6 and a half width of 0.5 would leave -5.5 to 5.5.
    FairLine line(lo + FairnessFigures::riderHalfWidth, hi - FairnessFigures::riderHalfWidth);
    for (const FairLine::Blocker& b : layout.blockers) line.Add(b);
    for (const FairLine::Ramp& r : layout.ramps) line.Add(r);
    const FairLine::Result r = line.Ride(0.0f, 0.0f, end);
    if (!r.open) {
        const glm::vec3 at(0.0f, 0.0f, r.blockedAt);
        Report(tree.file(), r.blockedBy, &at, "open-line", Format("no open line from the start: every way is shut at z = %.2f", r.blockedAt));
    }
}

}  // namespace contentcheck
